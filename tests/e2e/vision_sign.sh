#!/usr/bin/env bash
# The storeroom's sign read with the vision power alone
# (tests/e2e/vision-sign.script), from a save in the storeroom with the
# shrine's power granted and nothing carried; then the same script from the
# same save without the power, where the sign stays hidden and its tap
# reaches nothing. Pictures are kept in $VELMOR_SHOTS when it is set.
set -u
source "$(dirname "$0")/lib.sh"
setup "$@"
pictures=()

# run NAME ENIGMAS: plays the script from the save with the solved ENIGMAS.
run() {
  mkdir -p "$tmp/$1"
  sed "s/\"enigmas\": \[[^]]*\]/\"enigmas\": $2/" "$src/tests/e2e/vision-sign-save.json" >"$tmp/$1.json"
  "$save_tool" build save "$tmp/$1.json" "$tmp/$1/USER_saveFile.json" >/dev/null \
    || { echo "FAIL: $1: the save could not be built"; fail=1; return; }
  play "$src/tests/e2e/vision-sign.script" "$tmp/$1" "vision-$1" "$1"
  grep -q 'Scene "01_09_remise" loaded' "$tmp/$1.log" || { echo "FAIL: $1: the storeroom was not reached"; fail=1; }
}

run power '["01_01_hall_E01", "01_09_remise_E01-S-"]'
run none '["01_01_hall_E01"]'
grep -q 'OPEN ACTION!' "$tmp/power.log" && echo "ok: with vision, a tap on the sign opens its action bar" \
  || { echo "FAIL: with vision, the sign could not be tapped"; fail=1; }
grep -q 'OPEN ACTION!' "$tmp/none.log" && { echo "FAIL: without vision, the hidden sign took a tap"; fail=1; } \
  || echo "ok: without vision, the hidden sign takes no tap"

# The sign's ring of light, around (964, 252) from the top: with vision it
# shows (bright cyan), without it the shelf behind shows; and with vision
# the look's bubble covers the sign's left half.
python3 - "$src/tests/e2e" "$shots" <<'PY' || fail=1
import sys
sys.path.insert(0, sys.argv[1])
from png_check import decode

def mean(path, x0, y0, x1, y1):
    w, h, bpp, px = decode(path)
    total = n = 0
    for y in range(y0, y1):
        for x in range(x0, x1):
            i = (y * w + x) * bpp
            total += sum(px[i:i + 3]) / 3
            n += 1
    return total / n

shots = sys.argv[2]
ring = (900, 188, 1028, 316)
lit, dark = mean(f"{shots}/vision-power-sign-shown.png", *ring), mean(f"{shots}/vision-none-sign-shown.png", *ring)
ok = lit > dark + 20
print(("ok: " if ok else "FAIL: ") + f"the sign shows with vision (ring {lit:.0f} against {dark:.0f} without)")
box = (800, 260, 1060, 340)
bubble, none = mean(f"{shots}/vision-power-sign-read.png", *box), mean(f"{shots}/vision-none-sign-read.png", *box)
read = bubble > none + 60
print(("ok: " if read else "FAIL: ") + f"its look's bubble is up (brightness {bubble:.0f} against {none:.0f} without)")
sys.exit(0 if ok and read else 1)
PY
python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
