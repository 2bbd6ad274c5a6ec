#!/usr/bin/env bash
# The ruins' fog (05_13_R-ruines-fog.script), from a save in the hidden cave
# next door: fireflies in the cave; in the ruins a low fog over the grass,
# which stops and clears once the fragments' code is solved, and is not there
# at all when the ruins are entered again. The fog's band at the bottom of
# the picture is measured in each picture. Pictures are kept in
# $VELMOR_SHOTS when it is set.
set -u
source "$(dirname "$0")/../lib.sh"
setup "$@"
from_save "$src/tests/e2e/rooms/05_13_R-ruines-fog-save.json" "$tmp/data"
pictures=()
play "$src/tests/e2e/rooms/05_13_R-ruines-fog.script" "$tmp/data" ruins-fog run

if grep -E '^\[(warning|error)\]' "$tmp/run.log" | grep -E 'amb|Firefly|stopEmission|ParticleSystem'; then
  echo "FAIL: the ambience logged faults"; fail=1
fi
"$save_tool" dump "$tmp/data/USER_saveFile.json" >"$tmp/save.json" || { echo "FAIL: the save cannot be read"; exit 1; }
python3 - "$tmp/save.json" <<'PY' || fail=1
import json, sys
save = json.load(open(sys.argv[1]))
ok = "05_13_R-ruines_E31" in save["enigmas"] and save["curLevel"] == "05_13_R-ruines"
print(("ok: " if ok else "FAIL: ") + "the code's enigma is solved, the ghost in the ruins: " + save["curLevel"])
sys.exit(0 if ok else 1)
PY
# The fog's band: how much lighter than the grass its rows are, on average.
python3 - "$src/tests/e2e" "$shots/ruins-fog-fog.png" "$shots/ruins-fog-cleared.png" "$shots/ruins-fog-solved.png" <<'PY' || fail=1
import sys
sys.path.insert(0, sys.argv[1])
from png_check import decode

def band(path):
    w, h, n, px = decode(path)
    total, count = 0, 0
    for y in range(h - 60, h - 10):
        for x in range(0, w, 4):
            i = (y * w + x) * n
            total += (px[i] + px[i + 1] + px[i + 2]) / 3
            count += 1
    return total / count

fog, cleared, solved = (band(p) for p in sys.argv[2:5])
ok = fog > cleared + 10 and abs(solved - cleared) < 4
print(("ok: " if ok else "FAIL: ") + "the fog's band: %.1f with fog, %.1f once solved, %.1f entering again"
      % (fog, cleared, solved))
sys.exit(0 if ok else 1)
PY
python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
