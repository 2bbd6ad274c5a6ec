#!/usr/bin/env bash
# The main road (tests/e2e/main-road.script) from a fresh data folder, from
# the title to the credits and back: the scenes it passes, the saved game it
# leaves (read by the game's own reader and by Mono's BinaryFormatter), and
# its pictures; then Continue from that save (tests/e2e/continue.script):
# the room and the lantern came back, and no scene plays twice.
# Pictures are kept in $VELMOR_SHOTS when it is set.
set -u
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/road_checks.sh"
setup "$@"

pictures=()
play "$src/tests/e2e/main-road.script" "$tmp/data" road
road_checks road "$tmp/data" "actionText=L actionText=LU actionText=LUM actionText=LUME actionText=LUMEN "
python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1

# Continue from that save: the staircase again, with the lantern where the
# ending left it; the continue run carries it away, so its record moves.
pictures=()
cp -r "$tmp/data" "$tmp/data2"
play "$src/tests/e2e/continue.script" "$tmp/data2" continue
order=$(scenes continue)
expected='first _bundleInitializator splash menu SceneLoader 01_05_cage-escalier '
if [ "$order" != "$expected" ]; then echo "FAIL: Continue passed $order"; fail=1; else echo "ok: Continue passed $order"; fi
"$save_tool" dump "$tmp/data2/USER_saveFile.json" >"$tmp/continue.json" \
  || { echo "FAIL: velmor-save cannot read the save after Continue"; fail=1; }
check "after Continue the saved room is still the staircase" "$tmp/continue.json" \
  's["curLevel"] == "01_05_cage-escalier"'
check "no scene played again" "$tmp/continue.json" \
  's["cutscenes"] == ["00_01_depart_intro", "cutsceneTutoCodex", "tutoPosessible", "cutsceneTutoJournal",
                      "00_03_facade_title", "01_11_NEXUS_title", "01_05_cage-escalier_IntroMalphas", "01_05_cage-escalier_EndMalphas"]'
check "the lantern came back in the staircase and was carried from where it lay" "$tmp/continue.json" \
  'lantern is not None and lantern["currentLevel"] == "01_05_cage-escalier"
   and lantern["position"]["x"] < -3 and lantern["position"]["y"] > -2'
grep -q 'OPEN ACTION!' "$tmp/continue.log" && echo "ok: the lantern's action bar opened where it was left" \
  || { echo "FAIL: nothing to tap where the lantern was left"; fail=1; }
python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
