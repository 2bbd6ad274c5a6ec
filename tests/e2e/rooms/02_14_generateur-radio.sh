#!/usr/bin/env bash
# The generator room's pendulum and wireless (02_14_generateur-radio.script)
# from a save in the generator room: the plumb swings over 11 on its chart and
# hangs straight away from it; the wireless tuned to 11 by circling its knob,
# held there, its message closed; the wireless's enigma in the saved game the
# run wrote. Pictures are kept in $VELMOR_SHOTS when it is set.
set -u
source "$(dirname "$0")/../lib.sh"
setup "$@"
here=$src/tests/e2e/rooms
name=02_14_generateur-radio
from_save "$here/$name-save.json" "$tmp/data"
pictures=()
play "$here/$name.script" "$tmp/data" radio run

grep -q 'Scene "02_14_generateur" loaded' "$tmp/run.log" || { echo "FAIL: the generator room was not reached"; fail=1; }
for game in Pendulum Radio; do  # the plumb's chart, the wireless
  opened=$(grep -c "FindObjectWithName:02_14_generateur_$game" "$tmp/run.log")
  [ "$opened" = 1 ] && echo "ok: the $game opened once" || { echo "FAIL: the $game opened $opened times"; fail=1; }
done
enigmas=$("$save_tool" dump "$tmp/data/USER_saveFile.json" | python3 -c "import json,sys; print(json.dumps(json.load(sys.stdin)['enigmas']))")
case "$enigmas" in
  *'"02_14_generateur_Radio"'*) echo "ok: the saved game holds the wireless's enigma" ;;
  *) echo "FAIL: the saved enigmas are $enigmas"; fail=1 ;;
esac

# The plumb's brass over the chart's 11 (at 559, 474 from the top), and gone
# from there once the cursor moved away; the needle's red on the dial at 11
# once tuned, and not at the start.
python3 - "$src/tests/e2e" "$shots" <<'PY' || fail=1
import sys
sys.path.insert(0, sys.argv[1])
from png_check import decode

def count(path, x0, y0, x1, y1, test):
    w, h, bpp, px = decode(path)
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if test(px[(y * w + x) * bpp:(y * w + x) * bpp + 3]))

brass = lambda p: p[0] > 150 and p[1] > 110 and p[2] < 90
red = lambda p: p[0] > 150 and p[1] < 80 and p[2] < 80
shots = sys.argv[2]
ok = True
over = count(f"{shots}/radio-swinging.png", 535, 420, 585, 490, brass)
away = count(f"{shots}/radio-hanging.png", 535, 420, 585, 490, brass)
if over > 40 and away < 5:
    print(f"ok: the plumb hangs over 11 ({over} brass pixels), then away from it ({away})")
else:
    print(f"FAIL: the plumb over 11 shows {over} brass pixels, away from it {away}")
    ok = False
# 11 on the dial is at x = 777 (5 to 13 from 366 to 914), 245 from the top.
tuned = count(f"{shots}/radio-tuned.png", 765, 235, 790, 255, red)
start = count(f"{shots}/radio-opened.png", 765, 235, 790, 255, red)
if tuned > 20 and start == 0:
    print(f"ok: the needle stands on 11 once tuned ({tuned} red pixels)")
else:
    print(f"FAIL: the needle at 11 shows {tuned} red pixels tuned, {start} at the start")
    ok = False
sys.exit(0 if ok else 1)
PY
python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
