#!/usr/bin/env bash
# The departure room's door opened by pad alone (tests/e2e/pad-let-go.script), from a save in
# the departure room: X possesses the lantern and X lets it go over the door. The log shows
# one possession and one release, and the saved game the run wrote holds the door's enigma
# and the lantern by the door. Pictures are kept in $VELMOR_SHOTS when it is set.
set -u
source "$(dirname "$0")/lib.sh"
setup "$@"
mkdir -p "$tmp/data"
"$save_tool" build save "$src/tests/e2e/keypad-save.json" "$tmp/data/USER_saveFile.json" >/dev/null \
  || { echo "FAIL: the save could not be built"; exit 1; }
pictures=()
play "$src/tests/e2e/pad-let-go.script" "$tmp/data" pad-let-go run

possessed=$(grep -c 'RUN POSESS' "$tmp/run.log")
released=$(grep -c 'REMOVE POSESSOR' "$tmp/run.log")
if [ "$possessed" = 1 ] && [ "$released" = 1 ]; then
  echo "ok: X possessed the lantern and X let it go"
else
  echo "FAIL: $possessed possessions and $released releases"; fail=1
fi
"$save_tool" dump "$tmp/data/USER_saveFile.json" >"$tmp/save.json" || { echo "FAIL: the save cannot be read"; exit 1; }
python3 - "$tmp/save.json" <<'PY' || fail=1
import json, sys
save = json.load(open(sys.argv[1]))
ok = True
if "00_01_depart_E01" in save["enigmas"]:
    print("ok: the saved game holds the door's enigma")
else:
    print("FAIL: the saved enigmas are", save["enigmas"]); ok = False
lantern = next(o["obj"] for o in save["objects"] if o["id"] == "lantern")
x = float(lantern["position"]["x"])
if lantern["currentLevel"] == "00_01_depart" and x > 5:
    print("ok: the lantern lies by the door, x", x)
else:
    print("FAIL: the lantern is in", lantern["currentLevel"], "at x", x); ok = False
sys.exit(0 if ok else 1)
PY
python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
