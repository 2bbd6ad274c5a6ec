#!/usr/bin/env bash
# The title menu by gamepad and by keyboard, headless at --dt 0.02.
# - A pad on a 640x480 screen: down to Options, down to the language list,
#   open it, choose French, back to the main panel: the settings file then
#   names French.
# - The keyboard on 1280x720 with a save: the arrows reach New game, Return
#   asks before replacing the save, Escape closes the question, Continue
#   goes through the loader into the saved room.
# - The mouse on 1280x720 through every panel: options, sound, brightness
#   (its slider dragged: the picture brightens), controls, the language list.
# Each run's pictures are checked (not one colour, each new); they are kept
# in $VELMOR_SHOTS when it is set.
set -u
source "$(dirname "$0")/lib.sh"
setup "$@"
scenes() { grep -oE 'Scene "[^"]+" loaded' "$1" | sed 's/Scene "\(.*\)" loaded/\1/' | tr '\n' ' '; }

# --- the pad
{
  echo "frame 40 mouse move 320 240"; echo "frame 40 mouse down left"; echo "frame 41 mouse up left"
  echo "frame 100 pad connect Test pad"
  press() { echo "frame $1 pad button down $2"; echo "frame $(($1 + 1)) pad button up $2"; }
  press 110 dpdown   # the pad takes over: New game has the focus
  press 150 dpdown   # Options
  press 200 a
  press 230 dpdown   # Brightness
  press 250 dpdown   # the language row
  press 280 a        # its list opens on English
  press 300 dpup     # French
  press 320 a
  press 430 b        # back to the main panel, which writes the settings
} > "$tmp/pad.txt"
"$velmor" --headless --size 640x480 --frames 470 --dt 0.02 --content "$src/content/demo" --data-dir "$tmp/pad" \
  --script "$tmp/pad.txt" --log "$tmp/pad.log" \
  --shot 140:"$shots/pad-title.png" --shot 270:"$shots/pad-options.png" \
  --shot 290:"$shots/pad-language-list.png" --shot 340:"$shots/pad-options-french.png" \
  --shot 465:"$shots/pad-title-french.png" >/dev/null 2>&1 || { echo "FAIL: the pad run exited $?"; fail=1; }
language=$("$save_tool" dump "$tmp/pad/settings.velmor" 2>/dev/null | python3 -c "import json,sys; print(json.load(sys.stdin)['language'])" 2>/dev/null)
if [ "$language" = French ]; then echo "ok: the pad chose French and the settings were written"; else echo "FAIL: the settings name \"$language\""; fail=1; fi
python3 "$src/tests/e2e/png_check.py" "$shots"/pad-title.png "$shots"/pad-options.png "$shots"/pad-language-list.png \
  "$shots"/pad-options-french.png "$shots"/pad-title-french.png || fail=1

# --- the keyboard, with a save
mkdir -p "$tmp/keys"
echo '{"curLevel": "00_01_depart", "version": 0, "rooms": ["00_01_depart"], "codex": [], "enigmas": [],
       "readJournalEntries": [], "cutscenes": [], "objects": []}' > "$tmp/save.json"
"$save_tool" build save "$tmp/save.json" "$tmp/keys/USER_saveFile.json" >/dev/null || { echo "FAIL: no save to start from"; fail=1; }
{
  key() { echo "frame $1 key down $2"; echo "frame $(($1 + 1)) key up $2"; }
  key 40 Return       # skips the splash
  key 150 Down        # Continue
  key 170 Down        # New game
  key 190 Return      # asks first
  key 240 Escape      # closes the question
  key 280 Down        # Continue again
  key 300 Return
} > "$tmp/keys.txt"
"$velmor" --headless --frames 450 --dt 0.02 --content "$src/content/demo" --data-dir "$tmp/keys" \
  --script "$tmp/keys.txt" --log "$tmp/keys.log" \
  --shot 180:"$shots/keys-new-game.png" --shot 220:"$shots/keys-question.png" \
  --shot 270:"$shots/keys-title.png" --shot 440:"$shots/keys-saved-room.png" >/dev/null 2>&1 \
  || { echo "FAIL: the keyboard run exited $?"; fail=1; }
order=$(scenes "$tmp/keys.log")
if [ "$order" = 'first _bundleInitializator splash menu SceneLoader 00_01_depart ' ]; then
  echo "ok: the keyboard asked, went back and continued: $order"
else
  echo "FAIL: the keyboard run passed $order"; fail=1
fi
grep -q 'Create NEW!' "$tmp/keys.log" && { echo "FAIL: the question did not keep the save"; fail=1; }
python3 "$src/tests/e2e/png_check.py" "$shots"/keys-new-game.png "$shots"/keys-question.png "$shots"/keys-title.png \
  "$shots"/keys-saved-room.png || fail=1
# --- the mouse, through every panel
{
  click() { echo "frame $1 mouse move $2 $3"; echo "frame $(($1 + 1)) mouse down left"; echo "frame $(($1 + 2)) mouse up left"; }
  click 40 640 360     # skips the splash
  click 150 288 336    # Options
  click 200 288 502    # Sound and music
  click 260 288 82     # Back
  click 280 288 442    # Brightness
  echo "frame 300 mouse move 300 384"; echo "frame 301 mouse down left"
  for i in 0 1 2 3 4 5 6 7 8 9; do echo "frame $((302 + i)) mouse move $((310 + 20 * i)) 384"; done
  echo "frame 315 mouse up left"
  click 340 288 82     # Back
  click 360 288 142    # Controls
  click 390 288 82     # Back
  click 410 392 382    # the language list
} > "$tmp/mouse.txt"
"$velmor" --headless --frames 430 --dt 0.02 --content "$src/content/demo" --data-dir "$tmp/mouse" \
  --script "$tmp/mouse.txt" --log "$tmp/mouse.log" \
  --shot 190:"$shots/mouse-options.png" --shot 232:"$shots/mouse-sound.png" \
  --shot 290:"$shots/mouse-brightness.png" --shot 330:"$shots/mouse-brighter.png" \
  --shot 380:"$shots/mouse-controls.png" --shot 425:"$shots/mouse-language-list.png" >/dev/null 2>&1 \
  || { echo "FAIL: the mouse run exited $?"; fail=1; }
python3 "$src/tests/e2e/png_check.py" "$shots"/mouse-options.png "$shots"/mouse-sound.png "$shots"/mouse-brightness.png \
  "$shots"/mouse-brighter.png "$shots"/mouse-controls.png "$shots"/mouse-language-list.png || fail=1
exit $fail
