#!/usr/bin/env bash
# The ruins' fragments code (05_13_R-ruines-code.script), from a save in the
# ruins: a first try left to run out of time records the failure's enigma;
# a second, started with a wrong sign, then sun, moon and star, solves the
# ruin's enigma; both in the saved game the run wrote, in that order.
# Pictures are kept in $VELMOR_SHOTS when it is set.
set -u
source "$(dirname "$0")/../lib.sh"
setup "$@"
mkdir -p "$tmp/data"
"$save_tool" build save "$src/tests/e2e/rooms/05_13_R-ruines-code-save.json" "$tmp/data/USER_saveFile.json" >/dev/null \
  || { echo "FAIL: the save could not be built"; exit 1; }
pictures=()
play "$src/tests/e2e/rooms/05_13_R-ruines-code.script" "$tmp/data" ruins-code run

grep -q 'Scene "05_13_R-ruines" loaded' "$tmp/run.log" || { echo "FAIL: the ruins were not reached"; fail=1; }
if grep -E '^\[(warning|error)\]' "$tmp/run.log" | grep -E 'CodeObject|ruinFragment|ruinsFragmentsCode'; then
  echo "FAIL: the code logged faults"; fail=1
fi
"$save_tool" dump "$tmp/data/USER_saveFile.json" >"$tmp/save.json" || { echo "FAIL: the save cannot be read"; exit 1; }
python3 - "$tmp/save.json" <<'PY' || fail=1
import json, sys
e = json.load(open(sys.argv[1]))["enigmas"]
failed, won = "05_13_R-ruines_E32", "05_13_R-ruines_E31"
ok = failed in e and won in e and e.index(failed) < e.index(won)
print(("ok: " if ok else "FAIL: ") + "the time-out's enigma, then the code's, are in the saved game: " + json.dumps(e))
sys.exit(0 if ok else 1)
PY
python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
