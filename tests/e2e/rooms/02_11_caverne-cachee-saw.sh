#!/usr/bin/env bash
# The cave's saw scene and remote view (02_11_caverne-cachee-saw.script,
# from a save at the cave's door): the saw possessed, the scene carries it
# through the bats' zone (the bats fly off) to the roots and saws them; the
# cut roots send the game to the cellar for five seconds, where daylight now
# comes through the crack, and back to the cave. The saved game then lists
# the scene, the zone, the roots and the cellar's crack, names the cave, and
# the cellar was entered once only. Pictures are kept in $VELMOR_SHOTS when
# it is set.
set -u
source "$(dirname "$0")/../lib.sh"
setup "$@"
pictures=()
here=$src/tests/e2e/rooms

saved() {
  "$save_tool" dump "$1/USER_saveFile.json" | python3 -c "
import json, sys
v = json.load(sys.stdin)[sys.argv[1]]
print('\n'.join(v) if isinstance(v, list) else v)" "$2"
}
expect() {
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAIL: $1 (got \"$2\", want \"$3\")"; fail=1; fi
}

from_save "$here/02_11_caverne-cachee-saw-save.json" "$tmp/data"
play "$here/02_11_caverne-cachee-saw.script" "$tmp/data" saw-cave cave
for scene in 02_11_caverne-cachee_sawScene 02_11_caverne-cachee_batZone; do
  expect "$scene is recorded once" "$(saved "$tmp/data" cutscenes | grep -c "^$scene\$")" 1
done
for enigma in 02_11_caverne-cachee_E48_saw 02_11_caverne-cachee_E48_roots 02_12_cellier_E48_light; do
  expect "$enigma is solved" "$(saved "$tmp/data" enigmas | grep -c "^$enigma\$")" 1
done
expect "the cellar was shown once" "$(grep -c 'Scene "02_12_cellier" loaded' "$tmp/cave.log")" 1
expect "and the game came back to the cave" \
  "$(grep 'Scene "[^"]*" loaded from bundle "scenes/0' "$tmp/cave.log" | tail -1 | cut -d'"' -f2)" 02_11_caverne-cachee
expect "the save names the cave" "$(saved "$tmp/data" curLevel)" 02_11_caverne-cachee
grep -q 'did not solve' "$tmp/cave.log" && { echo "FAIL: the cellar could not show the view"; fail=1; }
if grep -q 'ERROR\|AddressSanitizer\|runtime error' "$tmp"/*.log "$tmp"/*.out; then
  echo "FAIL: errors in the runs"; grep -m5 'ERROR\|AddressSanitizer\|runtime error' "$tmp"/*.log "$tmp"/*.out; fail=1
fi
python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
