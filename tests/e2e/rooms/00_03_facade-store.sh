#!/usr/bin/env bash
# An object stored at the front and taken out in the cellar: the moon stone
# goes into the hollow stump (00_03_facade-store.script, from a save at the
# front), then, the save's room changed to the cellar, comes out of the
# crate there and is let go (00_03_facade-store-cellar.script); Continue
# then finds it in the cellar where it was left. Pictures are kept in
# $VELMOR_SHOTS when it is set.
set -u
source "$(dirname "$0")/../lib.sh"
setup "$@"
pictures=()
here=$src/tests/e2e/rooms
from_save "$here/00_03_facade-store-save.json" "$tmp/data"
play "$here/00_03_facade-store.script" "$tmp/data" store-front front
grep -q 'Scene "00_03_facade" loaded' "$tmp/front.log" || { echo "FAIL: the front was not reached"; fail=1; }
expect "the stone is in the stump's store" "$(record "$tmp/data" moonStone | cut -d' ' -f1)" hollowStump

moveto "$tmp/data" 02_12_cellier
play "$here/00_03_facade-store-cellar.script" "$tmp/data" store-cellar cellar
grep -q 'Scene "02_12_cellier" loaded' "$tmp/cellar.log" || { echo "FAIL: the cellar was not reached"; fail=1; }
left=$(record "$tmp/data" moonStone)
expect "the stone came out of the crate into the cellar" "$(echo "$left" | cut -d' ' -f1)" 02_12_cellier
y=$(echo "$left" | cut -d' ' -f3)
python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) < -3.5 else 1)" "$y" \
  && echo "ok: let go, it fell to the floor ($left)" || { echo "FAIL: the stone was not let go ($left)"; fail=1; }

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
play "$tmp/continue.script" "$tmp/data" store-continue continue
expect "after Continue the stone is where it was left" "$(record "$tmp/data" moonStone)" "$left"
if grep -q 'ERROR\|AddressSanitizer\|runtime error' "$tmp"/*.log "$tmp"/*.out; then
  echo "FAIL: errors in the runs"; grep -m5 'ERROR\|AddressSanitizer\|runtime error' "$tmp"/*.log "$tmp"/*.out; fail=1
fi
python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
