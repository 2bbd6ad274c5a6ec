#!/usr/bin/env bash
# The ambience of the facade (00_03_facade-ambience.script) and of the
# tower (02_08_tour-ambience.script), each from a save in its room: the
# runs log no fault of the ambience's objects; in the facade the ferryman's
# corner changes as he fades in and the sky's band changes as the clouds
# scroll; in the tower something crosses the air above the stairs, where
# nothing else moves. Pictures are kept in $VELMOR_SHOTS when it is set.
set -u
source "$(dirname "$0")/../lib.sh"
setup "$@"
export VELMOR_SEED=2
for room in 00_03_facade 02_08_tour; do
  mkdir -p "$tmp/$room"
  "$save_tool" build save "$src/tests/e2e/rooms/$room-ambience-save.json" "$tmp/$room/USER_saveFile.json" >/dev/null \
    || { echo "FAIL: the save of $room could not be built"; exit 1; }
done
pictures=()
play "$src/tests/e2e/rooms/00_03_facade-ambience.script" "$tmp/00_03_facade" facade-ambience facade
facade=("${pictures[@]}")
python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
pictures=()
play "$src/tests/e2e/rooms/02_08_tour-ambience.script" "$tmp/02_08_tour" tour-ambience tour
python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
for run in facade tour; do
  if grep -E '^\[(warning|error)\]' "$tmp/$run.log" | grep -E 'amb|Animator|Rig|Skeleton|Cloud|Fog|Ferryman|Leaves|Bat|Owl|Crow|Bird'; then
    echo "FAIL: the $run's ambience logged faults"; fail=1
  fi
done
python3 - "$src/tests/e2e" "${facade[@]}" "${pictures[@]}" <<'PY' || fail=1
import sys
sys.path.insert(0, sys.argv[1])
from png_check import decode

def region(path, x0, y0, x1, y1):
    w, h, n, px = decode(path)
    return bytes(px[(y * w + x) * n + k] for y in range(y0, y1, 2) for x in range(x0, x1, 2) for k in range(3))

def differs(a, b):
    return sum(abs(p - q) for p, q in zip(a, b)) / len(a)

arrival, risen, ferryman, later = sys.argv[2:6]
tower = sys.argv[6:]
ok = True
# The sky's band, over the stairs: the clouds moved on.
d = differs(region(arrival, 500, 0, 1100, 60), region(risen, 500, 0, 1100, 60))
print(("ok: " if d > 0.2 else "FAIL: ") + "the clouds scroll (%.2f)" % d); ok &= d > 0.2
# Scrolled to the left end: the ferryman's lantern and figure in the boat
# (world x about -8.8 to -10, the camera at its left bound, x -6.1).
d = differs(region(ferryman, 250, 500, 450, 720), region(later, 250, 500, 450, 720))
print(("ok: " if d > 0.05 else "FAIL: ") + "the ferryman pulses and turns (%.2f)" % d); ok &= d > 0.05
# The tower's air above the stairs: something crossed it in one picture at least.
first = region(tower[0], 890, 60, 1270, 290)
most = max(differs(first, region(p, 890, 60, 1270, 290)) for p in tower[1:])
print(("ok: " if most > 1 else "FAIL: ") + "an owl or a bat crossed the tower (%.2f)" % most); ok &= most > 1
sys.exit(0 if ok else 1)
PY
exit $fail
