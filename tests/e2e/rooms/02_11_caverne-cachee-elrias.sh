#!/usr/bin/env bash
# The cave's first meeting with Elrias (02_11_caverne-cachee-elrias.script,
# from the save of the cave's spring): the ghost floated over the spirit's
# head enters the meeting's zone; its thirteen lines are said once, in
# order, the scene is recorded, and a second visit plays nothing. Pictures
# are kept in $VELMOR_SHOTS when it is set.
set -u
source "$(dirname "$0")/../lib.sh"
setup "$@"
pictures=()
here=$src/tests/e2e/rooms
from_save "$here/02_11_caverne-cachee-water-save.json" "$tmp/data"
play "$here/02_11_caverne-cachee-elrias.script" "$tmp/data" elrias cave
said=$(sed -n 's/.*cut-scene "02_11_caverne-cachee_ElriasMeeting": line 02_11_caverne-cachee_//p' "$tmp/cave.log" | tr '\n' ' ')
expect "the meeting's thirteen lines, once each, in order" "$said" \
  "Elrias1 Elrias2 Elrias3 Elrias4 Elrias5 Elrias6 Elrias7 Elrias8 Elrias9 Elrias10 Elrias11 Elrias12 Elrias13 "
recorded=$("$save_tool" dump "$tmp/data/USER_saveFile.json" | python3 -c "
import json, sys; print(json.load(sys.stdin)['cutscenes'].count('02_11_caverne-cachee_ElriasMeeting'))")
expect "the meeting is recorded once" "$recorded" 1
# Again from that save: the zone says nothing now.
play "$here/02_11_caverne-cachee-elrias.script" "$tmp/data" elrias-again again
expect "a second visit plays nothing" "$(grep -c 'ElriasMeeting": line' "$tmp/again.log")" 0
if grep -q 'ERROR\|AddressSanitizer\|runtime error' "$tmp"/*.log "$tmp"/*.out; then
  echo "FAIL: errors in the runs"; grep -m5 'ERROR\|AddressSanitizer\|runtime error' "$tmp"/*.log "$tmp"/*.out; fail=1
fi
python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
