#!/usr/bin/env bash
# Scenes that cannot be loaded, headless at --dt 0.02: the game never waits
# on "Loading..." for good.
# - Continue with a save whose room has one flipped bit ("01_01_halm"), twice:
#   each time back on the title with the message, the save byte for byte as
#   it was, the failure logged once.
# - Continue into a room whose scene is broken: back on the title, the log
#   says why.
# - New game without its sound advice or its loader: exit 3, said once.
# - Escape while the loader shows after New game: no pause menu is opened,
#   and the opening room is reached.
# - The title's Language button: the next start is in French.
set -u
source "$(dirname "$0")/lib.sh"
setup "$@"
scenes() { grep -oE 'Scene "[^"]+" loaded' "$1" | sed 's/Scene "\(.*\)" loaded/\1/' | tr '\n' ' '; }
click() { echo "frame $1 mouse move $2 $3"; echo "frame $(($1 + 1)) mouse down left"; echo "frame $(($1 + 2)) mouse up left"; }
# save DATA ROOM: a save in DATA naming ROOM, the first rooms visited.
save() {
  mkdir -p "$1"
  echo "{\"curLevel\": \"$2\", \"version\": 0, \"rooms\": [\"00_01_depart\", \"01_01_hall\"], \"codex\": [], \"enigmas\": [],
         \"readJournalEntries\": [], \"cutscenes\": [], \"objects\": []}" > "$tmp/save.json"
  "$save_tool" build save "$tmp/save.json" "$1/USER_saveFile.json" >/dev/null || { echo "FAIL: no save to start from"; fail=1; }
}
# run NAME PACK FRAMES [ARGS...]: plays $tmp/NAME.txt with the data folder $tmp/NAME.
run() {
  local name=$1 pack=$2 frames=$3
  shift 3
  "$velmor" --headless --frames "$frames" --dt 0.02 --content "$pack" --data-dir "$tmp/$name" \
    --script "$tmp/$name.txt" --log "$tmp/$name.log" "$@" >"$tmp/$name.out" 2>&1
}
crashed() { grep -qE 'AddressSanitizer|runtime error|terminate called' "$1"; }

# --- Continue into a room the pack does not have, twice
save "$tmp/flip" 01_01_halm
cp "$tmp/flip/USER_saveFile.json" "$tmp/flip-before"
{
  click 40 640 360      # skips the splash
  click 150 288 480     # Continue
  click 400 288 312     # the message's OK
  click 430 288 480     # Continue again
} > "$tmp/flip.txt"
run flip "$src/content/demo" 700 --shot 380:"$shots/flip-message.png" --shot 420:"$shots/flip-title.png" \
  --shot 680:"$shots/flip-message-again.png"
rc=$?
pictures+=("$shots/flip-message.png" "$shots/flip-title.png" "$shots/flip-message-again.png")
order=$(scenes "$tmp/flip.log")
said=$(grep -c '"01_01_halm" failed' "$tmp/flip.log")
if [ "$rc" != 0 ] || crashed "$tmp/flip.out"; then
  echo "FAIL: Continue into a missing room exited $rc"; tail -5 "$tmp/flip.out"; fail=1
elif [ "$order" != 'first _bundleInitializator splash menu SceneLoader Reload menu SceneLoader Reload menu ' ]; then
  echo "FAIL: Continue into a missing room passed $order"; fail=1
elif [ "$said" != 1 ]; then
  echo "FAIL: the failure was logged $said times"; fail=1
elif ! cmp -s "$tmp/flip-before" "$tmp/flip/USER_saveFile.json"; then
  echo "FAIL: the save changed"; fail=1
else
  echo "ok: Continue into a missing room, twice: back on the title, the save unchanged"
fi

# --- Continue into a broken room scene
mkdir -p "$tmp/broken-pack"
cp -r "$src/content/demo" "$tmp/broken-pack/pack"
hall="$tmp/broken-pack/pack/bundles/scenes/01/01_01_hall/01_01_hall.scene"
head -c 2000 "$hall" > "$tmp/hall" && mv "$tmp/hall" "$hall"
save "$tmp/broken" 01_01_hall
cp "$tmp/broken/USER_saveFile.json" "$tmp/broken-before"
{ click 40 640 360; click 150 288 480; } > "$tmp/broken.txt"
run broken "$tmp/broken-pack/pack" 420 --shot 400:"$shots/broken-message.png"
rc=$?
pictures+=("$shots/broken-message.png")
order=$(scenes "$tmp/broken.log")
if [ "$rc" != 0 ] || crashed "$tmp/broken.out"; then
  echo "FAIL: Continue into a broken room exited $rc"; tail -5 "$tmp/broken.out"; fail=1
elif [ "$order" != 'first _bundleInitializator splash menu SceneLoader Reload menu ' ]; then
  echo "FAIL: Continue into a broken room passed $order"; fail=1
elif ! grep -q '"01_01_hall" failed: .*not valid JSON' "$tmp/broken.log"; then
  echo "FAIL: the log does not say why the hall failed"; fail=1
elif ! cmp -s "$tmp/broken-before" "$tmp/broken/USER_saveFile.json"; then
  echo "FAIL: the save changed"; fail=1
else
  echo "ok: Continue into a broken room: back on the title, the log says why"
fi

# --- New game without its own scenes
for gone in sounddisclaimer:SoundDisclaimer sceneloader:SceneLoader; do
  folder=${gone%%:*} scene=${gone##*:}
  mkdir -p "$tmp/no-$folder"
  cp -r "$src/content/demo" "$tmp/no-$folder/pack"
  rm -rf "$tmp/no-$folder/pack/bundles/scenes/main/$folder"
  { click 40 640 360; click 150 288 408; } > "$tmp/no-$folder.txt"   # New game, no save: at once
  run "no-$folder" "$tmp/no-$folder/pack" 400
  rc=$?
  n=$(grep -c "The game cannot go on: the scene \"$scene\" cannot be loaded" "$tmp/no-$folder.log")
  if [ "$rc" = 3 ] && [ "$n" = 1 ] && ! crashed "$tmp/no-$folder.out"; then
    echo "ok: New game without \"$scene\" ends with exit 3 and says so once"
  else
    echo "FAIL: New game without \"$scene\" exited $rc and said so $n times"; fail=1
  fi
done

# --- Escape while the loader shows after New game
{
  click 40 640 360
  click 150 288 408      # New game
  echo "frame 160 key down Escape"; echo "frame 161 key up Escape"
  click 240 640 360      # skips the sound advice
} > "$tmp/escape.txt"
run escape "$src/content/demo" 600 --shot 158:"$shots/escape-loader.png" --shot 590:"$shots/escape-first-room.png"
rc=$?
pictures+=("$shots/escape-loader.png" "$shots/escape-first-room.png")
if [ "$rc" != 0 ]; then
  echo "FAIL: Escape in the loader: exited $rc"; fail=1
elif ! grep -q 'Scene "00_01_depart" loaded' "$tmp/escape.log"; then
  echo "FAIL: Escape in the loader: the first room was not reached ($(scenes "$tmp/escape.log"))"; fail=1
elif grep -q 'OPEN MENU' "$tmp/escape.log"; then
  echo "FAIL: Escape in the loader opened a pause menu"; fail=1
else
  echo "ok: Escape in the loader leaves nothing behind"
fi

# --- the title's Language button, then a new start
{ click 40 640 360; click 150 288 180; } > "$tmp/language.txt"
run language "$src/content/demo" 200
click 40 640 360 > "$tmp/language.txt"   # the next start: the title only
run language "$src/content/demo" 160 --shot 150:"$shots/language-restart.png"
pictures+=("$shots/language-restart.png")
language=$("$save_tool" dump "$tmp/language/settings.velmor" 2>/dev/null | python3 -c "import json,sys; print(json.load(sys.stdin)['language'])" 2>/dev/null)
if [ "$language" = French ] && grep -q 'Saving language: French' "$tmp/language.log" \
   && ! grep -q 'Saving language: English' "$tmp/language.log"; then
  echo "ok: the title's Language button is kept at the next start"
else
  echo "FAIL: after the title's Language button the settings name \"$language\" at the next start"; fail=1
fi

python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
