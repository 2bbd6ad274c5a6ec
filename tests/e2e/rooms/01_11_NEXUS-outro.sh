#!/usr/bin/env bash
# The nexus's outro (01_11_NEXUS-outro.script) from a save in the completed
# nexus: the seal carried, the oval window looked at, the outro played with the
# seal let go, its four lines said once, and the outro, the window's and the
# outro's enigmas in the saved game the run wrote; the ghost is free again
# afterwards; the lens effects its animation ramps on the camera show in
# the outro only. Pictures are kept in $VELMOR_SHOTS when it is set.
set -u
source "$(dirname "$0")/../lib.sh"
setup "$@"
here=$src/tests/e2e/rooms
name=01_11_NEXUS-outro
from_save "$here/$name-save.json" "$tmp/data"
pictures=()
play "$here/$name.script" "$tmp/data" outro run

grep -q 'Scene "01_11_NEXUS" loaded' "$tmp/run.log" || { echo "FAIL: the nexus was not reached"; fail=1; }
said=$(sed -n 's/.*cut-scene "01_11_NEXUS_Outro": line //p' "$tmp/run.log" | tr '\n' ' ')
want="01_11_NEXUS_outro1 01_11_NEXUS_outro2 01_11_NEXUS_outro3 01_11_NEXUS_outro4 "
[ "$said" = "$want" ] && echo "ok: the outro said its four lines once, in order" || { echo "FAIL: the outro said: $said"; fail=1; }
if grep -E '\[(warning|error)\]' "$tmp/run.log" | grep -qi 'cut-scene\|RigManager\|skeleton'; then
  echo "FAIL: the outro logged a fault"; grep -E '\[(warning|error)\]' "$tmp/run.log" | head -5; fail=1
fi
"$save_tool" dump "$tmp/data/USER_saveFile.json" > "$tmp/save.json"
python3 - "$tmp/save.json" <<'PY' || fail=1
import json, sys
save = json.load(open(sys.argv[1]))
bad = 0
for what, key, item in (("cut-scenes", "cutscenes", "01_11_NEXUS_Outro"),
                        ("enigmas", "enigmas", "01_11_NEXUS_OvalWindow"),
                        ("enigmas", "enigmas", "01_11_NEXUS_OutroCall")):
    if item in save[key]:
        print("ok: the saved %s hold %s" % (what, item))
    else:
        print("FAIL: the saved %s are %s" % (what, save[key])); bad = 1
if save["curLevel"] != "01_11_NEXUS":
    print("FAIL: the save names %s" % save["curLevel"]); bad = 1
sys.exit(bad)
PY

# The same run on a copy of the pack whose nexus camera has no image
# effects: before the outro the pictures are the same (the effects wait at
# nothing and change no pixel). In the outro the lens effects its animation
# ramps up show: the grain adds the same to the three channels of a pixel,
# everywhere; the fringes move red and blue apart, at the edges of the
# picture and not in its middle.
cp -r "$src/content/demo" "$tmp/pack"
python3 - "$tmp/pack/bundles/scenes/01/01_11_nexus/01_11_NEXUS.scene" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
for o in d["objects"]:
    if o["name"] == "Main Camera":
        o["components"] = [c for c in o["components"] if c["type"] not in ("ActiveChromaticAberation", "ActiveNoiseAndGrain")]
json.dump(d, open(sys.argv[1], "w"))
PY
mkdir -p "$tmp/plain"
"$save_tool" build save "$here/$name-save.json" "$tmp/plain/USER_saveFile.json" >/dev/null
"$velmor" --headless --frames 1100 --dt 0.02 --content "$tmp/pack" --data-dir "$tmp/plain" \
  --script "$here/$name.script" --log "$tmp/plain.log" --shot "290:$tmp/plain-arrival.png" \
  --shot "1100:$tmp/plain-wings.png" >"$tmp/plain.out" 2>&1 || { echo "FAIL: the run without effects exited $?"; fail=1; }
python3 - "$shots/outro-arrival.png" "$tmp/plain-arrival.png" "$shots/outro-outro-wings.png" "$tmp/plain-wings.png" \
  "$src/tests/e2e" <<'PY' || fail=1
import sys
sys.path.insert(0, sys.argv[5])
from png_check import decode

def difference(a, b, region):
    """Mean over the region of the grey part of the pictures' difference
    (green's) and of its colour part (red's and blue's apart from green's)."""
    (w, h, bpp, p), (_, _, bpp2, q) = decode(a), decode(b)
    grey = colour = n = 0
    for y in range(0, h, 2):
        for x in range(0, w, 2):
            if not region(x, y, w, h):
                continue
            i, j = (y * w + x) * bpp, (y * w + x) * bpp2
            d = [p[i + c] - q[j + c] for c in range(3)]
            grey += abs(d[1])
            colour += max(abs(d[0] - d[1]), abs(d[2] - d[1]))
            n += 1
    return grey / n, colour / n

# Left and right edges, between the black bands; the middle fifth.
edges = lambda x, y, w, h: (x < 64 or x >= w - 64) and 100 <= y < h - 120
middle = lambda x, y, w, h: 2 * w / 5 <= x < 3 * w / 5 and 2 * h / 5 <= y < 3 * h / 5
everywhere = lambda x, y, w, h: True
bad = 0
g, c = difference(sys.argv[1], sys.argv[2], everywhere)
if g == 0 and c == 0:
    print("ok: before the outro the effects change no pixel")
else:
    print("FAIL: before the outro the effects changed the picture (%.2f, %.2f)" % (g, c)); bad = 1
(eg, ec), (mg, mc) = difference(sys.argv[3], sys.argv[4], edges), difference(sys.argv[3], sys.argv[4], middle)
if mg > 3 and eg > 3:
    print("ok: in the outro the grain shows everywhere (%.1f at the edges, %.1f in the middle)" % (eg, mg))
else:
    print("FAIL: in the outro the grain is %.2f at the edges and %.2f in the middle" % (eg, mg)); bad = 1
if ec > 4 and mc < 1:
    print("ok: in the outro the fringes show at the edges (%.1f) and not in the middle (%.2f)" % (ec, mc))
else:
    print("FAIL: in the outro the fringes are %.2f at the edges and %.2f in the middle" % (ec, mc)); bad = 1
sys.exit(bad)
PY
grep -q 'SendMessage .*Aberation has no receiver' "$tmp/run.log" && { echo "FAIL: the outro's lens ramps reached nothing"; fail=1; }
python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
