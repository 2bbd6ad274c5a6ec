#!/usr/bin/env bash
# The cave's spring water: the pebble possessed, carried over the pool and
# let go falls into the water, which splashes and ripples; then the ghost
# floats through the droplets over it. The saved game has the pebble at the
# bottom of the pool; the pictures show the surface moving and the splash
# over it. Pictures are kept in $VELMOR_SHOTS when it is set.
set -u
source "$(dirname "$0")/../lib.sh"
setup "$@"
pictures=()
here=$src/tests/e2e/rooms

from_save "$here/02_11_caverne-cachee-water-save.json" "$tmp/data"
play "$here/02_11_caverne-cachee-water.script" "$tmp/data" cave-water
grep -q 'Scene "02_11_caverne-cachee" loaded' "$tmp/cave-water.log" || { echo "FAIL: the cave was not reached"; fail=1; }

at=$("$save_tool" dump "$tmp/data/USER_saveFile.json" | python3 -c "
import json, sys
for o in json.load(sys.stdin)['objects']:
    if o['id'] == 'cavePebble':
        p = o['obj']['position']
        print(o['obj']['currentLevel'], round(p['x'], 2), round(p['y'], 2)); break
else:
    print('none')")
python3 -c "
import sys
level, x, y = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
sys.exit(0 if level == '02_11_caverne-cachee' and -3 < x < 5 and y < -3.5 else 1)" $at 2>/dev/null \
  && echo "ok: the pebble lies in the pool ($at)" || { echo "FAIL: the pebble is not in the pool ($at)"; fail=1; }

# The strip around the surface (world y -2.5 to -3.3 over x -3 to 5): the
# splash and the ripples change it from what it was while the pebble was
# carried.
python3 - "$src/tests/e2e/png_check.py" "$shots"/cave-water-{pebble-over-the-pool,splash,ripples}.png <<'PY' || fail=1
import importlib.util, sys
spec = importlib.util.spec_from_file_location("png_check", sys.argv[1])
png = importlib.util.module_from_spec(spec)
spec.loader.exec_module(png)

def strip(path):
    w, h, bpp, px = png.decode(path)
    return bytes(px[(y * w + x) * bpp + c] for y in range(540, 600, 2) for x in range(424, 1000, 4) for c in range(3))

still, splash, ripples = (strip(p) for p in sys.argv[2:5])
bad = 0
for name, pic in (("splash", splash), ("ripples", ripples)):
    changed = sum(1 for a, b in zip(still, pic) if abs(a - b) > 24)
    print(("ok" if changed > 300 else "FAIL") + ": the water's surface moved in the %s picture (%d samples)" % (name, changed))
    bad |= changed <= 300
sys.exit(bad)
PY
if grep -qE '\[(error|warning)\]|AddressSanitizer|runtime error' "$tmp"/*.log "$tmp"/*.out; then
  echo "FAIL: errors or warnings in the run"; grep -m5 -E '\[(error|warning)\]|AddressSanitizer|runtime error' "$tmp"/*.log "$tmp"/*.out; fail=1
fi
python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
