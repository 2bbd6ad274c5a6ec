#!/usr/bin/env bash
# The nexus sets the sacristy's reliquary on its plinth
# (01_11_NEXUS-reliquary.script), from a save in which it lies on the
# nexus's floor. Checks that a tap on it opens no action bar and that the
# saved game the run wrote keeps it on the plinth, fixed and no longer
# possessable. Pictures are kept in $VELMOR_SHOTS when it is set.
set -u
source "$(dirname "$0")/../lib.sh"
setup "$@"
pictures=()
here="$src/tests/e2e/rooms"

mkdir -p "$tmp/data"
"$save_tool" build save "$here/01_11_NEXUS-reliquary-save.json" "$tmp/data/USER_saveFile.json" >/dev/null \
  || { echo "FAIL: no save to start from"; exit 1; }
play "$here/01_11_NEXUS-reliquary.script" "$tmp/data" nexus-reliquary

log="$tmp/nexus-reliquary.log"
grep -q 'Scene "01_11_NEXUS" loaded' "$log" || { echo "FAIL: the nexus was not reached"; fail=1; }
grep -q 'OPEN ACTION!' "$log" && { echo "FAIL: the pinned reliquary opened its action bar"; fail=1; } \
  || echo "ok: a tap on the pinned reliquary opens no action bar"

"$save_tool" dump "$tmp/data/USER_saveFile.json" | python3 -c '
import json, sys
objs = {o["id"]: o["obj"] for o in json.load(sys.stdin)["objects"]}
r = objs.get("sacristieReliquary")
ok = (r is not None and r["currentLevel"] == "01_11_NEXUS" and abs(r["position"]["x"] - 2.5) < 1e-4
      and abs(r["position"]["y"] + 2.9) < 1e-4 and r["isPossessible"] == "0" and r["isKinematic"] == "1")
print(("ok: " if ok else "FAIL: ") + "the saved reliquary: " + json.dumps(r))
sys.exit(0 if ok else 1)' || fail=1

python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
