#!/usr/bin/env bash
# The nexus's plinths (tests/e2e/rooms/01_11_NEXUS-placing.script), from a
# save in the nexus with the relic on its floor: the relic set down on the
# middle plinth completes the nexus (its enigma "01_11_NEXUS_E01"), the seal
# set down on the right plinth, turned a quarter, solves "01_11_NEXUS_E02".
# Both then lie at their exact places for good. Pictures are kept in
# $VELMOR_SHOTS when it is set.
set -u
source "$(dirname "$0")/../lib.sh"
setup "$@"
pictures=()
here="$src/tests/e2e/rooms"
data="$tmp/data"
mkdir -p "$data"

"$save_tool" build save "$here/01_11_NEXUS-placing-save.json" "$data/USER_saveFile.json" >/dev/null \
  || { echo "FAIL: the save could not be built"; exit 1; }
play "$here/01_11_NEXUS-placing.script" "$data" nexus-placing
grep -q 'Scene "01_11_NEXUS" loaded' "$tmp/nexus-placing.log" || { echo "FAIL: the nexus was not reached"; fail=1; }

"$save_tool" dump "$data/USER_saveFile.json" >"$tmp/save.json" || { echo "FAIL: the save cannot be read"; fail=1; }
python3 - "$tmp/save.json" <<'PY' || fail=1
import json, math, sys
save = json.load(open(sys.argv[1]))
ok = True
def check(cond, what):
    global ok
    print(("ok: " if cond else "FAIL: ") + what)
    ok = ok and cond
for e, what in (("01_11_NEXUS_E01", "the relic's plinth: the nexus is complete"), ("01_11_NEXUS_E02", "the seal's plinth")):
    check(e in save["enigmas"], f"{what} ({e}) is solved")
objects = {o["obj"]["objectId"]: o["obj"] for o in save["objects"]}
for name, x, y, turn in (("nexusRelic", 0.0, -1.7, 0.0), ("nexusSeal", 5.0, -1.68, -90.0)):
    r = objects.get(name)
    check(r is not None, f"{name} has its record")
    if not r:
        continue
    p, q = r["position"], r["rotation"]
    check(math.hypot(p["x"] - x, p["y"] - y) < 0.01, f"{name} lies at its place ({p['x']:.3f}, {p['y']:.3f})")
    # The angle between its rotation and the place's, about z.
    want = math.radians(turn) / 2
    dot = abs(q["z"] * math.sin(want) + q["w"] * math.cos(want))
    angle = math.degrees(2 * math.acos(min(1.0, dot)))
    check(angle < 2, f"{name} is turned as its place wants ({angle:.2f} degrees off)")
    check(r["isPossessible"] == "0" and r["isKinematic"] == "1", f"{name} is set down for good")
sys.exit(0 if ok else 1)
PY

python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
