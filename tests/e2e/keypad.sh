#!/usr/bin/env bash
# The hall's keypad and piano (tests/e2e/keypad.script) from a save in the departure
# room: the codex, journal and map keys over the keypad opening nothing, a
# wrong code and its message closed by one back key press, the right one and
# its message, and the keypad's and the piano's enigmas in the saved game the
# run wrote. Pictures are kept in $VELMOR_SHOTS when it is set.
set -u
source "$(dirname "$0")/lib.sh"
setup "$@"
mkdir -p "$tmp/data"
script=$src/tests/e2e/keypad.script

"$save_tool" build save "$src/tests/e2e/keypad-save.json" "$tmp/data/USER_saveFile.json" >/dev/null \
  || { echo "FAIL: the save could not be built"; exit 1; }
pictures=()
play "$script" "$tmp/data" keypad run

grep -q 'Scene "01_01_hall" loaded' "$tmp/run.log" || { echo "FAIL: the hall was not reached"; fail=1; }
for screen in 'CODEX!!!' 'DPad_Left!!!'; do
  grep -qF "$screen" "$tmp/run.log" && { echo "FAIL: a screen opened over the keypad ($screen)"; fail=1; }
done
opened=$(grep -c 'FindObjectWithName:01_01_hall_E01' "$tmp/run.log")
[ "$opened" = 1 ] && echo "ok: the keypad opened once" || { echo "FAIL: the keypad opened $opened times"; fail=1; }
enigmas=$("$save_tool" dump "$tmp/data/USER_saveFile.json" | python3 -c "import json,sys; print(json.dumps(json.load(sys.stdin)['enigmas']))")
case "$enigmas" in
  *'"01_01_hall_E01"'*) echo "ok: the saved game holds the keypad's enigma" ;;
  *) echo "FAIL: the saved enigmas are $enigmas"; fail=1 ;;
esac
case "$enigmas" in
  *'"01_01_hall_E04"'*) echo "ok: the saved game holds the piano's enigma" ;;
  *) echo "FAIL: the piano's enigma is not saved: $enigmas"; fail=1 ;;
esac
python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
