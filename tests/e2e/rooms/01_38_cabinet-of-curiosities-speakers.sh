#!/usr/bin/env bash
# The cabinet's three speakers (01_38_cabinet-of-curiosities-speakers.script)
# from a save in the cabinet: the case looked at, the first meeting played
# to its end, every line said once in order, and the meeting, the case's
# enigma and the room's journal step in the saved game the run wrote.
# Pictures are kept in $VELMOR_SHOTS when it is set.
set -u
source "$(dirname "$0")/../lib.sh"
setup "$@"
here=$src/tests/e2e/rooms
name=01_38_cabinet-of-curiosities-speakers
from_save "$here/$name-save.json" "$tmp/data"
pictures=()
play "$here/$name.script" "$tmp/data" speakers run

grep -q 'Scene "01_38_cabinet-of-curiosities" loaded' "$tmp/run.log" || { echo "FAIL: the cabinet was not reached"; fail=1; }
said=$(sed -n 's/.*cut-scene "01_38_cabinet-of-curiosities_Haborym": line 01_38_cabinet-of-curiosities_//p' "$tmp/run.log" | tr '\n' ' ')
want="Haborym1.1-snake Haborym1.2-cat Haborym1.3-woman Haborym3 Haborym3.1 Haborym4.1-cat Haborym4.2-woman Haborym4.3-snake Haborym5 Haborym6.1-woman Haborym6.2-cat Haborym6.3-snake Haborym7 Haborym8.1-snake Haborym8.2-all Haborym10 Haborym12.1-all Haborym12.2-cat Haborym12.3-woman Haborym12.2-snake Haborym13 Haborym14 Haborym15 "
[ "$said" = "$want" ] && echo "ok: the meeting said its 23 lines in order" || { echo "FAIL: the meeting said: $said"; fail=1; }
if grep -E '\[(warning|error)\]' "$tmp/run.log" | grep -qi 'cut-scene\|haborym\|skeleton'; then
  echo "FAIL: the meeting logged a fault"; grep -E '\[(warning|error)\]' "$tmp/run.log" | head -5; fail=1
fi
"$save_tool" dump "$tmp/data/USER_saveFile.json" > "$tmp/save.json"
python3 - "$tmp/save.json" <<'PY' || fail=1
import json, sys
save = json.load(open(sys.argv[1]))
bad = 0
for what, key, item in (("cut-scenes", "cutscenes", "01_38_cabinet-of-curiosities_HaborymMeeting1"),
                        ("enigmas", "enigmas", "01_38_cabinet-of-curiosities_Case"),
                        ("enigmas", "enigmas", "01_38_CABINET-OF-CURIOSITIES-J-")):
    if item in save[key]:
        print("ok: the saved %s hold %s" % (what, item))
    else:
        print("FAIL: the saved %s are %s" % (what, save[key])); bad = 1
for other in ("01_38_cabinet-of-curiosities_HaborymMeeting2", "01_38_cabinet-of-curiosities_HaborymSigil"):
    if other in save["cutscenes"]:
        print("FAIL: %s was played too" % other); bad = 1
sys.exit(bad)
PY
python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
