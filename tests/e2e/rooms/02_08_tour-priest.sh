#!/usr/bin/env bash
# The tower's priest scene: the bell rope's Action rings the bell
# (02_08_tour-priest.script, from a save at the tower's door); the priest
# waits for its line to be closed, comes down the stairs, blesses the room
# and goes. The saved game then lists the scene and the bell's enigma, the
# ghost is still in the tower, and Continue spawns no priest again. Pictures
# are kept in $VELMOR_SHOTS when it is set.
set -u
source "$(dirname "$0")/../lib.sh"
setup "$@"
pictures=()
here=$src/tests/e2e/rooms

# saved DATA KEY: the saved game's KEY (a list, one item a line, or a text).
saved() {
  "$save_tool" dump "$1/USER_saveFile.json" | python3 -c "
import json, sys
v = json.load(sys.stdin)[sys.argv[1]]
print('\n'.join(v) if isinstance(v, list) else v)" "$2"
}
expect() {
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAIL: $1 (got \"$2\", want \"$3\")"; fail=1; fi
}

from_save "$here/02_08_tour-priest-save.json" "$tmp/data"
play "$here/02_08_tour-priest.script" "$tmp/data" priest-tower tower
grep -q 'Scene "02_08_tour" loaded' "$tmp/tower.log" || { echo "FAIL: the tower was not reached"; fail=1; }
expect "the bell was rung" "$(saved "$tmp/data" enigmas | grep -c '^02_08_tour_E48_bell$')" 1
expect "the priest's scene is recorded once" "$(saved "$tmp/data" cutscenes | grep -c '^02_08_tour_priestTower$')" 1
expect "the game stays in the tower" "$(saved "$tmp/data" curLevel)" 02_08_tour
grep -q 'no animator with a controller\|no character template' "$tmp/tower.log" \
  && { echo "FAIL: the priest could not play"; fail=1; }

# Continue: the scene is not played again, so no bands come in and the
# ghost answers the cursor at once.
cat >"$tmp/continue.script" <<'SCRIPT'
# frames 500
frame 40 mouse move 640 360
frame 40 mouse down left
frame 41 mouse up left
frame 150 mouse move 288 480
frame 151 mouse down left
frame 152 mouse up left
frame 320 mouse move 755 428
frame 321 mouse down left
frame 322 mouse up left
frame 340 mouse move 755 428
frame 341 mouse down left
frame 342 mouse up left
# shot 480 after-continue
SCRIPT
play "$tmp/continue.script" "$tmp/data" priest-continue continue
grep -q 'Scene "02_08_tour" loaded' "$tmp/continue.log" || { echo "FAIL: Continue did not find the tower"; fail=1; }
expect "the scene is still recorded once" "$(saved "$tmp/data" cutscenes | grep -c '^02_08_tour_priestTower$')" 1
if grep -q 'ERROR\|AddressSanitizer\|runtime error' "$tmp"/*.log "$tmp"/*.out; then
  echo "FAIL: errors in the runs"; grep -m5 'ERROR\|AddressSanitizer\|runtime error' "$tmp"/*.log "$tmp"/*.out; fail=1
fi
python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
