#!/usr/bin/env bash
# The attic's curtains and dust: the curtains sway by themselves, give way
# round the ghost as it floats into them and fall back once it has gone;
# the ghost crosses the dust in the window's light. The pictures of the
# curtains' corner of the room are compared. Pictures are kept in
# $VELMOR_SHOTS when it is set.
set -u
source "$(dirname "$0")/../lib.sh"
setup "$@"
pictures=()
here=$src/tests/e2e/rooms

# A fixed seed, so that the sway is the same in every run.
export VELMOR_SEED=52
from_save "$here/03_06_grenier-cloth-save.json" "$tmp/data"
play "$here/03_06_grenier-cloth.script" "$tmp/data" attic-cloth
grep -q 'Scene "03_06_grenier" loaded' "$tmp/attic-cloth.log" || { echo "FAIL: the attic was not reached"; fail=1; }

# The curtains' corner (world x 3.5 to 6.4, y 0.2 to 2.5), compared with
# the arrival: a little changed by the sway, much where the ghost pushes,
# little again once they fell back.
python3 - "$src/tests/e2e/png_check.py" "$shots"/attic-cloth-{arrival,swaying,left-curtain-pushed,right-curtain-pushed,fallen-back}.png <<'PY' || fail=1
import importlib.util, sys
spec = importlib.util.spec_from_file_location("png_check", sys.argv[1])
png = importlib.util.module_from_spec(spec)
spec.loader.exec_module(png)

def corner(path):
    w, h, bpp, px = png.decode(path)
    return [px[(y * w + x) * bpp + c] for y in range(180, 345, 2) for x in range(892, 1100, 2) for c in range(3)]

def changed(a, b):
    return sum(1 for p, q in zip(a, b) if abs(p - q) > 40)

arrival, swaying, left, right, back = (corner(p) for p in sys.argv[2:7])
checks = [("the curtains sway by themselves", changed(arrival, swaying) > 30),
          ("the left curtain gives way round the ghost", changed(arrival, left) > changed(arrival, swaying) + 500),
          ("the right one too", changed(arrival, right) > changed(arrival, swaying) + 500),
          ("they fall back once it has gone", changed(arrival, back) < changed(arrival, right) / 2)]
for name, ok in checks:
    print(("ok: " if ok else "FAIL: ") + name)
print("changed samples: sway %d, left %d, right %d, back %d"
      % (changed(arrival, swaying), changed(arrival, left), changed(arrival, right), changed(arrival, back)))
sys.exit(0 if all(ok for _, ok in checks) else 1)
PY
if grep -qE '\[(error|warning)\]|AddressSanitizer|runtime error' "$tmp"/*.log "$tmp"/*.out; then
  echo "FAIL: errors or warnings in the run"; grep -m5 -E '\[(error|warning)\]|AddressSanitizer|runtime error' "$tmp"/*.log "$tmp"/*.out; fail=1
fi
python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
