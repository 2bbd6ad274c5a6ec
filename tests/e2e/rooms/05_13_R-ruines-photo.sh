#!/usr/bin/env bash
# The ruins' photograph and drawing (05_13_R-ruines-photo.script) from a save
# in the ruins: the pillar on the photograph dragged left, the tracing sheet
# turned a quarter and laid on the stone's signs; the pillar's and the
# sheet's records in the saved game the run wrote; then Continue
# (05_13_R-ruines-photo-continue.script): the room's pillar stands where the
# photograph put it, and both games reopen as they were left. Pictures are
# kept in $VELMOR_SHOTS when it is set.
set -u
source "$(dirname "$0")/../lib.sh"
setup "$@"
here=$src/tests/e2e/rooms
name=05_13_R-ruines-photo
from_save "$here/$name-save.json" "$tmp/data"
pictures=()
play "$here/$name.script" "$tmp/data" photo run
"$save_tool" dump "$tmp/data/USER_saveFile.json" >"$tmp/save-run.json" || { echo "FAIL: the save cannot be read"; exit 1; }
play "$here/$name-continue.script" "$tmp/data" photo-continue continue
"$save_tool" dump "$tmp/data/USER_saveFile.json" >"$tmp/save-continue.json" || { echo "FAIL: the save cannot be read"; exit 1; }

for run in run continue; do
  grep -q 'Scene "05_13_R-ruines" loaded' "$tmp/$run.log" || { echo "FAIL: $run: the ruins were not reached"; fail=1; }
  if grep -E '^\[(warning|error)\]' "$tmp/$run.log" | grep -E 'MiniGameCave|LayerComponent|ruinsPhoto|ruinsLayer|pilier|calque|GameDataManager is NULL|not restored'; then
    echo "FAIL: $run: the photo or the drawing logged faults"; fail=1
  fi
done
# The pillar's record moved by the drag's 5.47 photo units left over the
# ratio 0.81625, at the room's depth, unturned (all zeros, as written); the
# sheet's record kept out of every room, a quarter turn; both unchanged by
# the reopening after Continue.
python3 - "$tmp/save-run.json" "$tmp/save-continue.json" <<'PY' || fail=1
import json, math, sys
ok = True
for path in sys.argv[1:]:
    objs = {o["id"]: o["obj"] for o in json.load(open(path))["objects"]}
    p = objs.get("05_13_R-ruines_z3-pilier-amovible")
    s = objs.get("05_13_R-ruines_calque")
    good = bool(p and s)
    if good:
        x, y, z = (p["position"][k] for k in "xyz")
        good = (abs(x - (6.2 - 394 / 72 / 0.81625)) < 0.1 and abs(y + 3.0) < 0.05 and z == -0.5
                and all(p["rotation"][k] == 0 for k in "xyzw") and p["currentLevel"] == "05_13_R-ruines"
                and p["isKinematic"] == "1" and p["isPossessible"] == "1")
        r = s["rotation"]
        good = good and (s["originLevel"] == "miniGameCalque" and s["currentLevel"] == "miniGameCalque_kept"
                         and abs(s["position"]["x"] - 2) < 0.1 and abs(s["position"]["y"]) < 0.1
                         and abs(abs(r["z"]) - math.sqrt(0.5)) < 1e-3 and abs(abs(r["w"]) - math.sqrt(0.5)) < 1e-3)
    print(("ok: " if good else "FAIL: ") + "the pillar's and the sheet's records: " + json.dumps([p, s]))
    ok = ok and good
sys.exit(0 if ok else 1)
PY

python3 - "$src/tests/e2e" "$shots" <<'PY' || fail=1
import sys
sys.path.insert(0, sys.argv[1])
from png_check import decode

def count(path, cx, cy, r, test):
    w, h, bpp, px = decode(path)
    return sum(1 for y in range(cy - r, cy + r) for x in range(cx - r, cx + r)
               if test(px[(y * w + x) * bpp:(y * w + x) * bpp + 3]))

# The loose pillar's stone against the night sky, the sepia pillar on the
# photograph, the sheet's red rings.
stone = lambda p: p[0] > 95 and abs(p[0] - p[2]) < 40 and p[2] > 80
sepia = lambda p: p[0] > 120 and p[0] - p[2] > 40 and p[1] > 90
ring = lambda p: p[0] > 150 and p[1] < 60 and p[2] < 60
shots = sys.argv[2]
ok = True
def want(label, path, cx, cy, r, test, more):
    global ok
    n = count(f"{shots}/{path}.png", cx, cy, r, test)
    good = n > 40 if more else n < 5
    print(("ok: " if good else "FAIL: ") + f"{label} ({n} pixels)")
    ok = ok and good
want("the pillar on the grass at the start", "photo-arrival", 1086, 570, 12, stone, True)
want("the photograph's pillar where the template has it", "photo-photo", 860, 475, 12, sepia, True)
want("the photograph's pillar dragged left", "photo-moved", 466, 475, 12, sepia, True)
want("the sheet turned and on the signs (the sun's ring)", "photo-laid", 712, 432, 40, ring, True)
want("after Continue, the pillar gone from its old place", "photo-continue-arrival", 1086, 570, 12, stone, False)
want("after Continue, the pillar where the photograph put it", "photo-continue-arrival", 604, 570, 12, stone, True)
want("after Continue, the photograph's pillar as it was left", "photo-continue-photo", 466, 475, 12, sepia, True)
want("after Continue, the sheet as it was left (the sun's ring)", "photo-continue-drawing", 712, 432, 40, ring, True)
want("after Continue, the sheet as it was left (the moon's ring)", "photo-continue-drawing", 748, 288, 40, ring, True)
sys.exit(0 if ok else 1)
PY
python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
