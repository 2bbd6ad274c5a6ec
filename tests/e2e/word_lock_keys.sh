#!/usr/bin/env bash
# The hall's word lock typed without a keyboard, from a save in the hall
# (tests/e2e/word-lock-save.json): by mouse clicks on the input box's letter
# keys (tests/e2e/word-lock-keys.script), then by pad (the d-pad between the
# keys, A to type; tests/e2e/word-lock-pad.script). Each run's answer checks
# and the saved game it wrote are checked. Pictures are kept in $VELMOR_SHOTS
# when it is set.
set -u
source "$(dirname "$0")/lib.sh"
setup "$@"
pictures=()

# run NAME EXPECTED: plays tests/e2e/word-lock-NAME.script from the save and
# checks the answer check saw EXPECTED and the saved game holds the lock's enigma.
run() {
  local name=$1 expected=$2 checks enigmas
  mkdir -p "$tmp/$name"
  "$save_tool" build save "$src/tests/e2e/word-lock-save.json" "$tmp/$name/USER_saveFile.json" >/dev/null \
    || { echo "FAIL: the save could not be built"; fail=1; return; }
  play "$src/tests/e2e/word-lock-$name.script" "$tmp/$name" "word-lock-$name" "$name"
  grep -q 'Scene "01_01_hall" loaded' "$tmp/$name.log" || { echo "FAIL: $name: the hall was not reached"; fail=1; }
  checks=$(grep -oE 'actionText=[A-Z]*' "$tmp/$name.log" | tr '\n' ' ')
  if [ "$checks" = "$expected" ]; then
    echo "ok: $name: every key's change went to the answer check"
  else
    echo "FAIL: $name: the answer check saw: $checks"; fail=1
  fi
  if grep -q 'ESCAPE BEHAVIOUR' "$tmp/$name.log"; then echo "FAIL: $name: a key opened the menu"; fail=1; fi
  if grep -qE '^\[info\] (Journal|Codex|Map)$' "$tmp/$name.log"; then
    echo "FAIL: $name: a key opened a screen"; fail=1
  fi
  enigmas=$("$save_tool" dump "$tmp/$name/USER_saveFile.json" | python3 -c "import json,sys; print(json.dumps(json.load(sys.stdin)['enigmas']))")
  case "$enigmas" in
    *'"01_09_remise_E02"'*) echo "ok: $name: the saved game holds the word lock's enigma" ;;
    *) echo "FAIL: $name: the saved enigmas are $enigmas"; fail=1 ;;
  esac
}

run keys "actionText=X actionText= actionText=L actionText=LU actionText=LUM actionText=LUME actionText=LUMEN "
run pad "actionText=L actionText=LU actionText=LUM actionText=LUME actionText=LUMEN "
python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
