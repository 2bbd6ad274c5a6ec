#!/usr/bin/env bash
# The sacristy's code panel solved by taps (02_07_SACRISTIE-panel.script),
# from a save in the tower: the tower's note read, the sacristy reached, the
# panel's wheels tapped to 1 8 4 2 (a quick double tap among them steps a
# wheel twice and does not close the panel), and the lock's enigma in the
# saved game the run wrote. Pictures are kept in $VELMOR_SHOTS when it is set.
set -u
source "$(dirname "$0")/../lib.sh"
setup "$@"
from_save "$src/tests/e2e/rooms/02_07_SACRISTIE-panel-save.json" "$tmp/data"
pictures=()
play "$src/tests/e2e/rooms/02_07_SACRISTIE-panel.script" "$tmp/data" sacristy-panel run

grep -q 'Scene "02_07_SACRISTIE" loaded' "$tmp/run.log" && echo "ok: the sacristy was reached from the tower" \
  || { echo "FAIL: the sacristy was not reached"; fail=1; }
opened=$(grep -c 'INIT IMG' "$tmp/run.log")
[ "$opened" = 1 ] && echo "ok: the panel opened once" || { echo "FAIL: the panel opened $opened times"; fail=1; }
grep -q 'ActionCodeComponent::Quit()' "$tmp/run.log" || { echo "FAIL: the panel never closed"; fail=1; }
if grep -E '^\[(warning|error)\]' "$tmp/run.log" | grep -E 'ActionCode|Combi|panneau'; then
  echo "FAIL: the panel logged faults"; fail=1
fi
"$save_tool" dump "$tmp/data/USER_saveFile.json" >"$tmp/save.json" || { echo "FAIL: the save cannot be read"; exit 1; }
python3 - "$tmp/save.json" <<'PY' || fail=1
import json, sys
save = json.load(open(sys.argv[1]))
ok = "02_07_SACRISTIE_E31" in save["enigmas"] and save["curLevel"] == "02_07_SACRISTIE"
print(("ok: " if ok else "FAIL: ") + "the saved game holds the lock's enigma in the sacristy: "
      + save["curLevel"] + " " + json.dumps(save["enigmas"]))
sys.exit(0 if ok else 1)
PY
python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
