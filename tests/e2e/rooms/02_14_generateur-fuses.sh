#!/usr/bin/env bash
# The generator room's fuse board (02_14_generateur-fuses.script) from a save
# in the generator room whose generator runs: the fuse dragged from its tray
# into the lift's socket, on to the bench lamp's, back to the lift's; the
# sockets' enigmas in the saved game the run wrote; then Continue
# (02_14_generateur-fuses-continue.script): the LIFT lamp lit on arrival and
# the fuse back in the lift's socket when the board opens again. Pictures
# are kept in $VELMOR_SHOTS when it is set.
set -u
source "$(dirname "$0")/../lib.sh"
setup "$@"
here=$src/tests/e2e/rooms
name=02_14_generateur-fuses
from_save "$here/$name-save.json" "$tmp/data"
pictures=()
play "$here/$name.script" "$tmp/data" fuses run
play "$here/$name-continue.script" "$tmp/data" fuses-continue continue

for run in run continue; do
  grep -q 'Scene "02_14_generateur" loaded' "$tmp/$run.log" || { echo "FAIL: $run: the generator room was not reached"; fail=1; }
  if grep -E '^\[(warning|error)\]' "$tmp/$run.log" | grep -E 'MiniGameActiveTrigger|generatorFuses|DragNDrop|02_14_generateur_(F0|E0)'; then
    echo "FAIL: $run: the fuse board logged faults"; fail=1
  fi
done
# The fuse sits in the lift's socket: its pair and the LIFT lamp solved, the
# bench lamp's socket empty; the same after Continue.
"$save_tool" dump "$tmp/data/USER_saveFile.json" >"$tmp/save.json" || { echo "FAIL: the save cannot be read"; exit 1; }
python3 - "$tmp/save.json" <<'PY' || fail=1
import json, sys
e = json.load(open(sys.argv[1]))["enigmas"]
want_in = ["02_14_generateur_F01", "02_14_generateur_F02-out", "02_14_generateur_E03"]
want_out = ["02_14_generateur_F01-out", "02_14_generateur_F02", "02_14_generateur_E04"]
ok = all(i in e for i in want_in) and not any(o in e for o in want_out)
print(("ok: " if ok else "FAIL: ") + "the lift's socket filled, the bench lamp's empty: " + json.dumps(e))
sys.exit(0 if ok else 1)
PY

# Porcelain of the fuse in the sockets (the lift's at (496, 302) from the
# top, the bench lamp's at (784, 302)), and the LIFT lamp's light at (870, 410).
python3 - "$src/tests/e2e" "$shots" <<'PY' || fail=1
import sys
sys.path.insert(0, sys.argv[1])
from png_check import decode

def count(path, cx, cy, r, test):
    w, h, bpp, px = decode(path)
    return sum(1 for y in range(cy - r, cy + r) for x in range(cx - r, cx + r)
               if test(px[(y * w + x) * bpp:(y * w + x) * bpp + 3]))

porcelain = lambda p: p[0] > 215 and p[1] > 215 and p[2] > 195
lit = lambda p: p[0] > 230 and p[1] > 200 and p[2] < 170
shots = sys.argv[2]
ok = True
def want(label, path, cx, cy, r, test, more):
    global ok
    n = count(f"{shots}/{path}.png", cx, cy, r, test)
    good = n > 40 if more else n < 5
    print(("ok: " if good else "FAIL: ") + f"{label} ({n} pixels)")
    ok = ok and good
want("the fuse in the tray at the start", "fuses-open", 640, 518, 25, porcelain, True)
want("the fuse in the lift's socket", "fuses-lift", 496, 302, 25, porcelain, True)
want("the lift's socket empty once the fuse moved on", "fuses-bench", 496, 302, 25, porcelain, False)
want("the fuse in the bench lamp's socket", "fuses-bench", 784, 302, 25, porcelain, True)
want("the bench lamp lit", "fuses-bench", 1144, 295, 15, lit, True)
want("the fuse back in the lift's socket", "fuses-back", 496, 302, 25, porcelain, True)
want("the bench lamp out again", "fuses-back", 1144, 295, 15, lit, False)
want("the LIFT lamp lit once the board closed", "fuses-closed", 870, 410, 15, lit, True)
want("after Continue, the LIFT lamp lit on arrival", "fuses-continue-arrival", 870, 410, 15, lit, True)
want("after Continue, the fuse back in the lift's socket", "fuses-continue-open", 496, 302, 25, porcelain, True)
want("after Continue, the tray empty", "fuses-continue-open", 640, 518, 25, porcelain, False)
sys.exit(0 if ok else 1)
PY
python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
