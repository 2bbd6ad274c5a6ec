#!/usr/bin/env bash
# The nexus's outro (01_11_NEXUS-outro.script) from a save in the completed
# nexus: the seal carried, the oval window looked at, the outro played with the
# seal let go, its four lines said once, and the outro, the window's and the
# outro's enigmas in the saved game the run wrote; the ghost is free again
# afterwards. Pictures are kept in $VELMOR_SHOTS when it is set.
set -u
source "$(dirname "$0")/../lib.sh"
setup "$@"
here=$src/tests/e2e/rooms
name=01_11_NEXUS-outro
mkdir -p "$tmp/data"
"$save_tool" build save "$here/$name-save.json" "$tmp/data/USER_saveFile.json" >/dev/null \
  || { echo "FAIL: the save could not be built"; exit 1; }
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
python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
