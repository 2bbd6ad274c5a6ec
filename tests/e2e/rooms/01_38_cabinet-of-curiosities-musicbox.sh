#!/usr/bin/env bash
# The cabinet's music box (01_38_cabinet-of-curiosities-musicbox.script) from
# a save in the cabinet: the tune 12, rest, 10, 03 composed and played to its
# end, and the box's enigma in the saved game the run wrote. Pictures are
# kept in $VELMOR_SHOTS when it is set.
set -u
source "$(dirname "$0")/../lib.sh"
setup "$@"
here=$src/tests/e2e/rooms
name=01_38_cabinet-of-curiosities-musicbox
from_save "$here/$name-save.json" "$tmp/data"
pictures=()
play "$here/$name.script" "$tmp/data" musicbox run

grep -q 'Scene "01_38_cabinet-of-curiosities" loaded' "$tmp/run.log" || { echo "FAIL: the cabinet was not reached"; fail=1; }
opened=$(grep -c 'FindObjectWithName:01_38_cabinet-of-curiosities_MusicBox' "$tmp/run.log")
[ "$opened" = 1 ] && echo "ok: the music box opened once" || { echo "FAIL: the music box opened $opened times"; fail=1; }
enigmas=$("$save_tool" dump "$tmp/data/USER_saveFile.json" | python3 -c "import json,sys; print(json.dumps(json.load(sys.stdin)['enigmas']))")
case "$enigmas" in
  *'"01_38_cabinet-of-curiosities_MusicBox"'*) echo "ok: the saved game holds the music box's enigma" ;;
  *) echo "FAIL: the saved enigmas are $enigmas"; fail=1 ;;
esac
python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
