#!/usr/bin/env bash
# The main road (tests/e2e/main-road.script) from a fresh data folder: the
# scenes it passes, the saved game it leaves, and its pictures; then Continue
# from that save (tests/e2e/main-road-continue.script). Pictures are kept in
# $VELMOR_SHOTS when it is set.
set -u
velmor=$1
src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
shots=${VELMOR_SHOTS:-$tmp/shots}
mkdir -p "$shots"
save_tool=$(dirname "$velmor")/velmor-save
fail=0

# play SCRIPT DATA NAME: runs the script with its frames and shots.
play() {
  local script=$1 data=$2 name=$3 args=() frames
  frames=$(sed -n 's/^# frames \([0-9]*\)$/\1/p' "$script")
  while read -r at label; do
    args+=(--shot "$at:$shots/$name-$label.png")
    pictures+=("$shots/$name-$label.png")
  done < <(sed -n 's/^# shot \([0-9]*\) \([A-Za-z0-9_-]*\)$/\1 \2/p' "$script")
  "$velmor" --headless --frames "$frames" --dt 0.02 --content "$src/content/demo" --data-dir "$data" \
    --script "$script" --log "$tmp/$name.log" "${args[@]}" >"$tmp/$name.out" 2>&1 \
    || { echo "FAIL: $name exited $?"; tail -5 "$tmp/$name.out"; fail=1; }
}

scenes() { grep -oE 'Scene "[^"]+" loaded' "$tmp/$1.log" | sed 's/Scene "\(.*\)" loaded/\1/' | tr '\n' ' '; }

# save_field FIELD: a field of the saved game the last run wrote, as JSON.
save_field() {
  "$save_tool" dump "$tmp/data/USER_saveFile.json" | python3 -c "import json,sys; print(json.dumps(json.load(sys.stdin)['$1']))"
}

pictures=()
play "$src/tests/e2e/main-road.script" "$tmp/data" road
order=$(scenes road)
expected='first _bundleInitializator splash menu SceneLoader SoundDisclaimer 00_01_depart 01_01_hall '
if [ "$order" != "$expected" ]; then echo "FAIL: the road passed $order"; fail=1; else echo "ok: the road passed $order"; fi
[ "$(save_field curLevel)" = '"01_01_hall"' ] || { echo "FAIL: the saved level is $(save_field curLevel)"; fail=1; }
[ "$(save_field rooms)" = '["00_01_depart", "01_01_hall"]' ] || { echo "FAIL: the visited rooms are $(save_field rooms)"; fail=1; }
[ "$(save_field cutscenes)" = '["00_01_depart_intro"]' ] || { echo "FAIL: the played scenes are $(save_field cutscenes)"; fail=1; }
opened=$(grep -c 'ESCAPE BEHAVIOUR ------------------------------- OPEN MENU' "$tmp/road.log")
closed=$(grep -c 'ESCAPE BEHAVIOUR ------------------------------- CLOSE MENU' "$tmp/road.log")
if [ "$opened" = 1 ] && [ "$closed" = 1 ]; then echo "ok: the pause menu opened and closed"
else echo "FAIL: the pause menu opened $opened and closed $closed times"; fail=1; fi
python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1

pictures=()
cp -r "$tmp/data" "$tmp/data2"
play "$src/tests/e2e/main-road-continue.script" "$tmp/data2" continue
order=$(scenes continue)
expected='first _bundleInitializator splash menu SceneLoader 01_01_hall '
if [ "$order" != "$expected" ]; then echo "FAIL: Continue passed $order"; fail=1; else echo "ok: Continue passed $order"; fi
python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
