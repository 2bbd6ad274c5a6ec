#!/usr/bin/env bash
# An object sent down by the lift: the iron weight is let go in the tower's
# lift and the lift sent away (02_08_tour-lift.script, from a save in the
# tower); then, the save's room changed to the cellar, the lift called there
# brings it in at the same place in its cabin (02_08_tour-lift-cellar.script);
# Continue then finds it in the cellar where the lift left it. Pictures are kept in
# $VELMOR_SHOTS when it is set.
set -u
source "$(dirname "$0")/../lib.sh"
setup "$@"
pictures=()
here=$src/tests/e2e/rooms
from_save "$here/02_08_tour-lift-save.json" "$tmp/data"
play "$here/02_08_tour-lift.script" "$tmp/data" lift-tower tower
grep -q 'Scene "02_08_tour" loaded' "$tmp/tower.log" || { echo "FAIL: the tower was not reached"; fail=1; }
sent=$(record "$tmp/data" ironWeight)
expect "the weight went down with the lift" "$(echo "$sent" | cut -d' ' -f1)" towerLift
# Its place in the cabin, from the cabin's point (-5.5, -4.25) on the floor.
python3 -c "import sys; x, y = map(float, sys.argv[1:]); sys.exit(0 if abs(x) < 1.2 and 0 < y < 0.6 else 1)" \
  "$(echo "$sent" | cut -d' ' -f2)" "$(echo "$sent" | cut -d' ' -f3)" \
  && echo "ok: saved at its place in the cabin ($sent)" || { echo "FAIL: saved away from the cabin ($sent)"; fail=1; }

moveto "$tmp/data" 02_12_cellier
play "$here/02_08_tour-lift-cellar.script" "$tmp/data" lift-cellar cellar
grep -q 'Scene "02_12_cellier" loaded' "$tmp/cellar.log" || { echo "FAIL: the cellar was not reached"; fail=1; }
left=$(record "$tmp/data" ironWeight)
expect "the lift brought the weight into the cellar" "$(echo "$left" | cut -d' ' -f1)" 02_12_cellier
# The cellar's cabin point is (-4.95, -4.25): the weight stands at the same offset.
python3 -c "import sys; a, b = sys.argv[1].split(), sys.argv[2].split(); dx = float(b[1]) - (-4.95) - float(a[1]); dy = float(b[2]) - (-4.25) - float(a[2]); sys.exit(0 if abs(dx) < 0.1 and abs(dy) < 0.1 else 1)" "$sent" "$left" \
  && echo "ok: at the same place in the cellar's cabin ($left)" || { echo "FAIL: not at its place in the cabin ($left)"; fail=1; }

cat >"$tmp/continue.script" <<'SCRIPT'
# frames 400
frame 40 mouse move 640 360
frame 40 mouse down left
frame 41 mouse up left
frame 150 mouse move 288 480
frame 151 mouse down left
frame 152 mouse up left
# shot 380 after-continue
SCRIPT
play "$tmp/continue.script" "$tmp/data" lift-continue continue
expect "after Continue the weight is where the lift left it" "$(record "$tmp/data" ironWeight)" "$left"
if grep -q 'ERROR\|AddressSanitizer\|runtime error' "$tmp"/*.log "$tmp"/*.out; then
  echo "FAIL: errors in the runs"; grep -m5 'ERROR\|AddressSanitizer\|runtime error' "$tmp"/*.log "$tmp"/*.out; fail=1
fi
python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
