#!/usr/bin/env bash
# The main road (tests/e2e/main-road.script) from a fresh data folder, from
# the title to the credits and back: the scenes it passes, the saved game it
# leaves (read by the game's own reader and by Mono's BinaryFormatter), and
# its pictures; then Continue from the save it took in the second act, in the
# nexus (tests/e2e/continue.script), and from the one it left at its end, in
# the staircase (tests/e2e/continue-staircase.script): the room and what lay
# there came back, and no scene plays twice.
# Pictures are kept in $VELMOR_SHOTS when it is set.
set -u
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/road_checks.sh"
setup "$@"

pictures=()
script=$src/tests/e2e/main-road.script
act2=$(sed -n 's/^# copy-data \([0-9]*\)$/\1/p' "$script")
play "$script" "$tmp/data" road road --copy-data "$act2:$tmp/act2"
road_checks road "$tmp/data" "actionText=L actionText=LU actionText=LUM actionText=LUME actionText=LUMEN " whole
python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1

# Continue from the save taken in the second act: the nexus again, complete,
# where looking at the oval window plays the outro.
pictures=()
"$save_tool" dump "$tmp/act2/USER_saveFile.json" >"$tmp/act2.json" \
  || { echo "FAIL: velmor-save cannot read the save the road took in the nexus"; fail=1; }
play "$src/tests/e2e/continue.script" "$tmp/act2" continue
order=$(scenes continue)
expected='first _bundleInitializator splash menu SceneLoader 01_11_NEXUS '
if [ "$order" != "$expected" ]; then echo "FAIL: Continue passed $order"; fail=1; else echo "ok: Continue passed $order"; fi
said=$(sed -n 's/.*cut-scene "01_11_NEXUS_Outro": line //p' "$tmp/continue.log" | tr '\n' ' ')
expect "the outro said its four lines once, in order" "$said" \
  "01_11_NEXUS_outro1 01_11_NEXUS_outro2 01_11_NEXUS_outro3 01_11_NEXUS_outro4 "
"$save_tool" dump "$tmp/act2/USER_saveFile.json" >"$tmp/continue.json" \
  || { echo "FAIL: velmor-save cannot read the save after Continue"; fail=1; }
python3 - "$tmp/act2.json" "$tmp/continue.json" <<'PY' || fail=1
import json, sys
before, after = (json.load(open(p)) for p in sys.argv[1:3])
def rec(s, name):
    return next((o["obj"] for o in s["objects"] if o["id"] == name), None)
checks = [
    ("the save taken in the second act names the nexus", before["curLevel"] == "01_11_NEXUS"),
    ("after Continue the saved room is still the nexus", after["curLevel"] == "01_11_NEXUS"),
    ("the rooms and enigmas of the save came back, the outro's added",
     after["rooms"] == before["rooms"] and set(before["enigmas"]) <= set(after["enigmas"])
     and "01_11_NEXUS_OutroCall" in after["enigmas"]),
    ("no scene played again: only the outro joined the played ones",
     after["cutscenes"] == before["cutscenes"] + ["01_11_NEXUS_Outro"]),
    ("the relic still stands in the nexus, the urn in the cellar",
     rec(after, "nexusRelic")["currentLevel"] == "01_11_NEXUS" and rec(after, "urn")["currentLevel"] == "02_12_cellier"),
]
bad = 0
for what, ok in checks:
    print(("ok: " if ok else "FAIL: ") + what)
    bad |= not ok
if bad:
    print(json.dumps(after)[:2000])
sys.exit(bad)
PY
python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1

# Continue from the save at the road's end: the staircase again, with the
# lantern where the ending left it; the continue run carries it away, so its
# record moves.
pictures=()
cp -r "$tmp/data" "$tmp/data2"
play "$src/tests/e2e/continue-staircase.script" "$tmp/data2" continue-staircase
order=$(scenes continue-staircase)
expected='first _bundleInitializator splash menu SceneLoader 01_05_cage-escalier '
if [ "$order" != "$expected" ]; then echo "FAIL: Continue passed $order"; fail=1; else echo "ok: Continue passed $order"; fi
"$save_tool" dump "$tmp/data/USER_saveFile.json" >"$tmp/end.json"
"$save_tool" dump "$tmp/data2/USER_saveFile.json" >"$tmp/continue-staircase.json" \
  || { echo "FAIL: velmor-save cannot read the save after Continue"; fail=1; }
check "after Continue the saved room is still the staircase" "$tmp/continue-staircase.json" \
  's["curLevel"] == "01_05_cage-escalier"'
check "no scene played again" "$tmp/continue-staircase.json" \
  's["cutscenes"] == json.load(open("'"$tmp/end.json"'"))["cutscenes"]'
check "the lantern came back in the staircase and was carried from where it lay" "$tmp/continue-staircase.json" \
  'lantern is not None and lantern["currentLevel"] == "01_05_cage-escalier"
   and lantern["position"]["x"] < -3 and lantern["position"]["y"] > -2'
grep -q 'OPEN ACTION!' "$tmp/continue-staircase.log" && echo "ok: the lantern's action bar opened where it was left" \
  || { echo "FAIL: nothing to tap where the lantern was left"; fail=1; }
python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
