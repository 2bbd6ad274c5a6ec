#!/usr/bin/env bash
# The rooms' pause menu by pad (tests/e2e/pause-menu-pad.script) and by keyboard
# (tests/e2e/pause-menu-keys.script), each from a save in the departure room: the focused
# entry clicks (the options' Language row switches the game to French), the back key closes
# the options and then the menu, and Resume closes it; nothing leads back to the title.
# Pictures are kept in $VELMOR_SHOTS when it is set.
set -u
source "$(dirname "$0")/lib.sh"
setup "$@"
pictures=()

# run NAME: plays tests/e2e/pause-menu-NAME.script from the save and checks its log.
run() {
  local name=$1 log opened pages
  mkdir -p "$tmp/$name"
  "$save_tool" build save "$src/tests/e2e/keypad-save.json" "$tmp/$name/USER_saveFile.json" >/dev/null \
    || { echo "FAIL: the save could not be built"; fail=1; return; }
  play "$src/tests/e2e/pause-menu-$name.script" "$tmp/$name" "pause-menu-$name" "$name"
  log=$tmp/$name.log
  opened=$(grep -c 'ESCAPE BEHAVIOUR ------------------------------- OPEN MENU' "$log")
  [ "$opened" = 2 ] && echo "ok: $name: the menu opened twice" || { echo "FAIL: $name: the menu opened $opened times"; fail=1; }
  grep -q 'Saving language: French' "$log" && echo "ok: $name: the focused Language row was clicked" \
    || { echo "FAIL: $name: the language did not change"; fail=1; }
  grep -q 'ESCAPE BEHAVIOUR ------------------------------- CLOSE MENU' "$log" \
    && echo "ok: $name: the back key closed the menu" || { echo "FAIL: $name: the back key left the menu open"; fail=1; }
  # The screen pages the run went through, from the room on.
  pages=$(sed -n '/SceneManager::00_01_depart/,$p' "$log" | grep -xE '\[info\] (None|Main|Journal|Codex|Map)' \
    | sed 's/\[info\] //' | tr '\n' ' ')
  if [ "$pages" = "Main None None Main None " ]; then
    echo "ok: $name: open, closed, open, closed"
  else
    echo "FAIL: $name: the pages were: $pages"; fail=1
  fi
  if grep -q 'Scene "Reload" loaded' "$log"; then echo "FAIL: $name: the run went back to the title"; fail=1; fi
}

run pad
run keys
python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
