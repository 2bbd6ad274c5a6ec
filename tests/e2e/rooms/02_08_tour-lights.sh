#!/usr/bin/env bash
# The tower by night (02_08_tour-lights.script, from a save in the tower):
# its candles and moonlight light the room, lightning strikes within the
# first strike's longest wait, and an image effect put on the room's camera
# (a blur through a mask white on the left half, in a copy of the pack)
# changes the picture where its mask is white and nowhere else. Pictures are
# kept in $VELMOR_SHOTS when set.
set -u
source "$(dirname "$0")/../lib.sh"
setup "$@"
pictures=()
here="$src/tests/e2e/rooms"
export VELMOR_SEED=7

# room DATA: a data folder holding the tower's save.
room() {
  mkdir -p "$1"
  "$save_tool" build save "$here/02_08_tour-lights-save.json" "$1/USER_saveFile.json" >/dev/null \
    || { echo "FAIL: the save could not be built"; fail=1; }
}

room "$tmp/lit"
play "$here/02_08_tour-lights.script" "$tmp/lit" tower-lights lit
grep -q 'Scene "02_08_tour" loaded' "$tmp/lit.log" && echo "ok: Continue finds the tower" \
  || { echo "FAIL: the tower was not loaded"; fail=1; }
grep -E '\[(warning|error)\]' "$tmp/lit.log" | sort | uniq -c | sed 's/^/  logged: /'
grep -qE '\[(warning|error)\]' "$tmp/lit.log" && { echo "FAIL: the tower logged warnings or errors"; fail=1; }
"$save_tool" dump "$tmp/lit/USER_saveFile.json" >"$tmp/lit.dump" 2>&1 \
  && grep -q '"curLevel": "02_08_tour"' "$tmp/lit.dump" && echo "ok: the save names the tower" \
  || { echo "FAIL: the save does not name the tower"; fail=1; }

# The same run on a copy of the pack whose tower camera blurs through a mask
# white on its left half.
cp -r "$src/content/demo" "$tmp/pack"
python3 - "$tmp/pack" <<'PY'
import json, os, struct, sys, zlib
tower = os.path.join(sys.argv[1], "bundles", "scenes", "02", "02_08_tour")
w, h = 16, 9
raw = b"".join(b"\0" + b"".join(bytes((255, 255, 255, 255) if x < w // 2 else (0, 0, 0, 255)) for x in range(w))
               for _ in range(h))
chunk = lambda k, d: struct.pack(">I", len(d)) + k + d + struct.pack(">I", zlib.crc32(k + d) & 0xFFFFFFFF)
with open(os.path.join(tower, "Assets", "Sprites", "02_08_tour", "test_mask.png"), "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
scene = os.path.join(tower, "02_08_tour.scene")
d = json.load(open(scene))
for o in d["objects"]:
    if o["name"] == "Main Camera":
        o["components"].append({"type": "BlurMask", "blurShader": "blur", "iterations": 2, "mask": {
            "bundle": "scenes/02/02_08_tour", "path": "Assets/Sprites/02_08_tour/test_mask.png"}})
json.dump(d, open(scene, "w"))
PY
room "$tmp/blurred"
"$velmor" --headless --frames 700 --dt 0.02 --content "$tmp/pack" --data-dir "$tmp/blurred" \
  --script "$here/02_08_tour-lights.script" --log "$tmp/blurred.log" --shot "600:$shots/tower-blurred.png" \
  >"$tmp/blurred.out" 2>&1 || { echo "FAIL: the run with the blur exited $?"; fail=1; }
python3 - "$shots/tower-lights-tower.png" "$shots/tower-blurred.png" "$src/tests/e2e" <<'PY'
import sys
sys.path.insert(0, sys.argv[3])
from png_check import decode
(w, h, bpp, a), (_, _, bpp2, b) = decode(sys.argv[1]), decode(sys.argv[2])
left = right = 0
# Below the HUD, which no camera effect touches. The mask's 16 texels are
# stretched over the picture: white up to the middle of its 8th, black from
# the middle of its 9th, grey between.
white_end, black_start = w * 7.5 / 16, w * 8.5 / 16
for y in range(80, h, 2):
    for x in range(0, w, 2):
        i, j = (y * w + x) * bpp, (y * w + x) * bpp2
        if max(abs(a[i + c] - b[j + c]) for c in range(3)) > 2:
            if x + 0.5 < white_end:
                left += 1
            elif x + 0.5 > black_start:
                right += 1
print("blur through the mask: %d pixels differ under its white half, %d under its black half" % (left, right))
sys.exit(0 if left > 5000 and right == 0 else 1)
PY
if [ $? -eq 0 ]; then
  echo "ok: the effect changes the picture where the mask is white only"
else
  echo "FAIL: the effect did not follow its mask"; fail=1
fi

# Lightning: the first strike comes 2 to 20 seconds after the room starts.
# Small pictures every 8 frames (the bright flash fades over 18), through the
# same script with its taps scaled to the small picture.
room "$tmp/storm"
python3 -c "
import re, sys
s = open(sys.argv[1]).read()
print(re.sub(r'mouse move (\d+) (\d+)', lambda m: 'mouse move %d %d' % (int(m.group(1)) // 4, int(m.group(2)) // 4), s))
" "$here/02_08_tour-lights.script" >"$tmp/small.script"
mkdir -p "$tmp/storm-shots"
args=()
for f in $(seq 250 8 1300); do args+=(--shot "$f:$tmp/storm-shots/$f.png"); done
"$velmor" --headless --size 320x180 --frames 1310 --dt 0.02 --content "$src/content/demo" --data-dir "$tmp/storm" \
  --script "$tmp/small.script" --log "$tmp/storm.log" "${args[@]}" >"$tmp/storm.out" 2>&1 \
  || { echo "FAIL: the storm run exited $?"; fail=1; }
flash=$(python3 - "$tmp/storm-shots" "$src/tests/e2e" <<'PY'
import os, sys
sys.path.insert(0, sys.argv[2])
from png_check import decode
levels = []
for name in sorted(os.listdir(sys.argv[1]), key=lambda n: int(n.split(".")[0])):
    w, h, bpp, px = decode(os.path.join(sys.argv[1], name))
    # The window, high in the middle of the tower's wall.
    s = [px[(y * w + x) * bpp + c] for y in range(38, 80) for x in range(145, 175) for c in range(3)]
    levels.append((sum(s) / len(s), name.split(".")[0]))
usual = sorted(l for l, _ in levels)[len(levels) // 2]
best = max(levels)
print(best[1] if best[0] > usual + 25 else "")
PY
)
if [ -n "$flash" ]; then
  echo "ok: lightning lights the window at frame $flash"
  cp "$tmp/storm-shots/$flash.png" "$shots/tower-lightning.png"
else
  echo "FAIL: no lightning within the first strike's longest wait"; fail=1
fi

python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
