#!/usr/bin/env bash
# The ruins' fragments code (05_13_R-ruines-code.script), from a save in the
# hidden cave next door: a first try left running while the ghost is back in
# the cave runs out there and records the failure's enigma in the saved
# game; back in the ruins, the room's own code object gives way to the one
# kept from that try, and a second try (a wrong sign, then sun, moon, star)
# still reaches it and solves the ruin's enigma. Pictures are kept in
# $VELMOR_SHOTS when it is set.
set -u
source "$(dirname "$0")/../lib.sh"
setup "$@"
from_save "$src/tests/e2e/rooms/05_13_R-ruines-code-save.json" "$tmp/data"
pictures=()
play "$src/tests/e2e/rooms/05_13_R-ruines-code.script" "$tmp/data" ruins-code run

if grep -E '^\[(warning|error)\]' "$tmp/run.log" | grep -E 'CodeObject|ruinFragment|ruinsFragmentsCode'; then
  echo "FAIL: the code logged faults"; fail=1
fi
# The rooms entered and the time-out, in the order of the log.
python3 - "$tmp/run.log" <<'PY' || fail=1
import re, sys
events = []
for line in open(sys.argv[1], encoding="utf-8", errors="replace"):
    m = re.search(r'Scene "(02_11_caverne-cachee|05_13_R-ruines)" loaded', line)
    if m:
        events.append(m.group(1))
    elif '"ruinsFragmentsCode": the time is up' in line:
        events.append("time-out")
want = ["02_11_caverne-cachee", "05_13_R-ruines", "02_11_caverne-cachee", "time-out", "05_13_R-ruines"]
ok = events == want
print(("ok: " if ok else "FAIL: ") + "the countdown ran out in the cave: " + " > ".join(events))
sys.exit(0 if ok else 1)
PY
"$save_tool" dump "$tmp/data/USER_saveFile.json" >"$tmp/save.json" || { echo "FAIL: the save cannot be read"; exit 1; }
python3 - "$tmp/save.json" <<'PY' || fail=1
import json, sys
save = json.load(open(sys.argv[1]))
e = save["enigmas"]
failed, won = "05_13_R-ruines_E32", "05_13_R-ruines_E31"
ok = failed in e and won in e and e.index(failed) < e.index(won) and save["curLevel"] == "05_13_R-ruines"
print(("ok: " if ok else "FAIL: ") + "the time-out's enigma, then the code's, are in the saved game: "
      + save["curLevel"] + " " + json.dumps(e))
sys.exit(0 if ok else 1)
PY
python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
