#!/usr/bin/env bash
# The tower's chute (tests/e2e/rooms/02_08_tour-teleport.script), from a save
# in the tower: the lever brings the chute up, the urn carried to the
# trapdoor drops its grille, the urn let go over the chute lands in the
# cellar, and the ghost follows it down the stairs. Then Continue takes the
# game up in the cellar with the urn there
# (02_08_tour-teleport-continue.script). Pictures are kept in $VELMOR_SHOTS
# when it is set.
set -u
source "$(dirname "$0")/../lib.sh"
setup "$@"
pictures=()
here="$src/tests/e2e/rooms"
data="$tmp/data"
mkdir -p "$data"

"$save_tool" build save "$here/02_08_tour-teleport-save.json" "$data/USER_saveFile.json" >/dev/null \
  || { echo "FAIL: the save could not be built"; exit 1; }
play "$here/02_08_tour-teleport.script" "$data" tower-teleport
grep -q 'TeleportObjWhenHitTrigger: "urn" is sent to "02_12_cellier"' "$tmp/tower-teleport.log" \
  && echo "ok: the urn let go over the chute is sent to the cellar" \
  || { echo "FAIL: the urn was not sent"; fail=1; }
grep -q 'Scene "02_12_cellier" loaded' "$tmp/tower-teleport.log" \
  && echo "ok: the ghost went down to the cellar" || { echo "FAIL: the cellar was not reached"; fail=1; }

# The saved game: the lever's enigma, and the urn's record in the cellar, on
# the cellar's floor near the chute's landing place.
"$save_tool" dump "$data/USER_saveFile.json" >"$tmp/save.json" || { echo "FAIL: the save cannot be read"; fail=1; }
python3 - "$tmp/save.json" <<'PY' || fail=1
import json, sys
save = json.load(open(sys.argv[1]))
ok = True
def check(cond, what):
    global ok
    print(("ok: " if cond else "FAIL: ") + what)
    ok = ok and cond
check(save["curLevel"] == "02_12_cellier", "the save names the cellar")
check("02_08_tour_E11" in save["enigmas"], "the lever's enigma is solved")
urn = [o["obj"] for o in save["objects"] if o["obj"]["objectId"] == "urn"]
check(len(urn) == 1 and urn[0]["currentLevel"] == "02_12_cellier", "the urn's record lies in the cellar")
if urn:
    p = urn[0]["position"]
    check(abs(p["x"] + 1.5) < 0.3 and -4.3 < p["y"] < -3.2, f"the urn lies where the chute lands ({p['x']:.2f}, {p['y']:.2f})")
sys.exit(0 if ok else 1)
PY

# The grille over the trapdoor shows while the ghost holds the urn there:
# the trapdoor's black opening gets its iron bars.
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
trap = (570, 630, 712, 705)
barred, open_ = mean(f"{shots}/tower-teleport-guarded.png", *trap), mean(f"{shots}/tower-teleport-chute-up.png", *trap)
ok = barred > open_ + 10
print(("ok: " if ok else "FAIL: ") + f"the grille bars the trapdoor while the urn is there ({barred:.0f} against {open_:.0f})")
sys.exit(0 if ok else 1)
PY

# Continue: the cellar again, and a tap on the urn opens its action bar.
play "$here/02_08_tour-teleport-continue.script" "$data" tower-continue
grep -q 'Scene "02_12_cellier" loaded' "$tmp/tower-continue.log" \
  && echo "ok: Continue takes the game up in the cellar" || { echo "FAIL: Continue did not reach the cellar"; fail=1; }
grep -q 'OPEN ACTION!' "$tmp/tower-continue.log" \
  && echo "ok: the urn is there after Continue: a tap on it opens its action bar" \
  || { echo "FAIL: no urn to tap in the cellar after Continue"; fail=1; }

python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
