#!/usr/bin/env bash
# The main road (tests/e2e/main-road.script) from a fresh data folder, from
# the title to the credits and back: the scenes it passes, the saved game it
# leaves (read by the game's own reader and by Mono's BinaryFormatter), and
# its pictures; then Continue from that save (tests/e2e/continue.script):
# the room and the lantern came back, and no scene plays twice.
# Pictures are kept in $VELMOR_SHOTS when it is set.
set -u
source "$(dirname "$0")/lib.sh"
setup "$@"
build=$(dirname "$velmor")


scenes() { grep -oE 'Scene "[^"]+" loaded' "$tmp/$1.log" | sed 's/Scene "\(.*\)" loaded/\1/' | tr '\n' ' '; }

# check NAME JSON PYTHON-CONDITION: the condition on `s`, the save read from
# the JSON file, with a line either way.
check() {
  python3 - "$2" "$1" "$3" <<'PY' || fail=1
import json, sys
s = json.load(open(sys.argv[1]))
lantern = next((o["obj"] for o in s.get("objects") or [] if o and o.get("id") == "lantern"), None)
ok = eval("(" + sys.argv[3] + ")", {"s": s, "lantern": lantern})
print(("ok: " if ok else "FAIL: ") + sys.argv[2])
if not ok:
    print(json.dumps(s, indent=1, ensure_ascii=False)[:3000])
sys.exit(0 if ok else 1)
PY
}

pictures=()
play "$src/tests/e2e/main-road.script" "$tmp/data" road
order=$(scenes road)
expected='first _bundleInitializator splash menu SceneLoader SoundDisclaimer 00_01_depart 01_01_hall 01_09_remise 01_01_hall 01_05_cage-escalier Credit Reload menu '
if [ "$order" != "$expected" ]; then echo "FAIL: the road passed $order"; fail=1; else echo "ok: the road passed $order"; fi
opened=$(grep -c 'ESCAPE BEHAVIOUR ------------------------------- OPEN MENU' "$tmp/road.log")
closed=$(grep -c 'ESCAPE BEHAVIOUR ------------------------------- CLOSE MENU' "$tmp/road.log")
if [ "$opened" = 1 ] && [ "$closed" = 1 ]; then echo "ok: the pause menu opened and closed"
else echo "FAIL: the pause menu opened $opened and closed $closed times"; fail=1; fi
checks=$(grep -oE 'actionText=[A-Za-z]*' "$tmp/road.log" | tr '\n' ' ')
if [ "$checks" = "actionText=L actionText=LU actionText=LUM actionText=LUME actionText=LUMEN " ]; then
  echo "ok: the word lock checked every letter clicked on its keys"
else echo "FAIL: the word lock saw: $checks"; fail=1; fi
missing=$(grep 'Asset load failed' "$tmp/road.log" | sort -u)
if [ -z "$missing" ]; then echo "ok: every picture and sound the road asked for was there"
else echo "FAIL: missing on the road:"; echo "$missing"; fail=1; fi
freed=$(grep -c 'Achievement done did it: Freed' "$tmp/road.log")
malphas=$(grep -c 'Achievement done did it: Malphas' "$tmp/road.log")
if [ "$freed" = 1 ] && [ "$malphas" = 0 ]; then echo "ok: the good ending's achievement, and not the bad one's"
else echo "FAIL: the achievements Freed $freed and Malphas $malphas times"; fail=1; fi
for screen in Book Codex Journal Map; do
  grep -qx "\[info\] $screen" "$tmp/road.log" && echo "ok: the $screen screen opened" \
    || { echo "FAIL: the $screen screen never opened"; fail=1; }
done

# The saved game, as the game's own reader reads it.
save=$tmp/data/USER_saveFile.json
"$save_tool" dump "$save" >"$tmp/road.json" || { echo "FAIL: velmor-save cannot read the road's save"; fail=1; }
check "the saved room is the staircase" "$tmp/road.json" 's["curLevel"] == "01_05_cage-escalier"'
check "the visited rooms" "$tmp/road.json" \
  's["rooms"] == ["00_01_depart", "01_01_hall", "01_09_remise", "01_05_cage-escalier"]'
# Both endings' enigmas are solved at the end (the bad one's always is); the
# good one's, solved only with the lantern brought, chose the scene.
check "the solved enigmas: the map given, the letter, the door, the painting, the keypad, the shrine, the word lock,
    the barrier, the meeting and its journal step, both endings" \
  "$tmp/road.json" 'set(s["enigmas"]) == {"00_03_facade_E01-T-", "00_01_depart_lettre", "00_01_depart_E01",
                                          "01_01_hall_tableau", "01_01_hall_E01", "01_09_remise_E01-S-",
                                          "01_09_remise_E02", "01_01_hall_E02", "01_05_cage-escalier_E01",
                                          "01_05_cage-escalier_E04", "01_05_cage-escalier_E02",
                                          "01_05_cage-escalier_E03"}'
check "the codex: the letter's two pages and the painting" "$tmp/road.json" \
  's["codex"] == ["00_lettre_01", "00_lettre_02", "01_01_tableau"]'
check "the played scenes and tutorials" "$tmp/road.json" \
  's["cutscenes"] == ["00_01_depart_intro", "cutsceneTutoCodex", "tutoPosessible", "cutsceneTutoJournal",
                      "01_05_cage-escalier_IntroMalphas", "01_05_cage-escalier_EndMalphas"]'
check "the journal step of the notice, read" "$tmp/road.json" 's["readJournalEntries"] == ["journal_manor_step1"]'
check "the lantern's record: from the departure room, brought to the staircase" "$tmp/road.json" \
  'lantern is not None and lantern["originLevel"] == "00_01_depart" and lantern["currentLevel"] == "01_05_cage-escalier"
   and lantern["isPossessible"] == "1" and lantern["isKinematic"] == "0"'

# The same file, as the platform's own BinaryFormatter (Mono) reads it.
peer=$build/tests/peers/nrbf/Assembly-CSharp.exe
if command -v mono >/dev/null && [ ! -f "$peer" ] && command -v mcs >/dev/null; then
  peer=$tmp/Assembly-CSharp.exe
  mcs -nologo -out:"$peer" "$src/tests/peers/nrbf/NrbfPeer.cs" || fail=1
fi
if ! command -v mono >/dev/null || [ ! -f "$peer" ]; then
  echo "mcs or mono is not installed: the saved game's Mono reading is skipped"
elif mono "$peer" dump save "$save" >"$tmp/road-mono.json"; then
  python3 - "$tmp/road.json" "$tmp/road-mono.json" <<'PY' || fail=1
import json, struct, sys
ours, mono = (json.load(open(p)) for p in sys.argv[1:3])
def same(a, b):
    if isinstance(a, float) or isinstance(b, float):
        # Both print 32-bit floats; compare them as such.
        return struct.pack("<f", float(a)) == struct.pack("<f", float(b))
    if isinstance(a, dict) and isinstance(b, dict):
        return a.keys() == b.keys() and all(same(a[k], b[k]) for k in a)
    if isinstance(a, list) and isinstance(b, list):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    return a == b
if same(ours, mono):
    print("ok: Mono reads the same saved game")
    sys.exit(0)
print("FAIL: Mono reads another saved game")
print("ours:", json.dumps(ours, ensure_ascii=False))
print("Mono:", json.dumps(mono, ensure_ascii=False))
sys.exit(1)
PY
else
  echo "FAIL: Mono cannot read the road's save"; fail=1
fi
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
                      "01_05_cage-escalier_IntroMalphas", "01_05_cage-escalier_EndMalphas"]'
check "the lantern came back in the staircase and was carried from where it lay" "$tmp/continue.json" \
  'lantern is not None and lantern["currentLevel"] == "01_05_cage-escalier"
   and lantern["position"]["x"] < -3 and lantern["position"]["y"] > -2'
grep -q 'OPEN ACTION!' "$tmp/continue.log" && echo "ok: the lantern's action bar opened where it was left" \
  || { echo "FAIL: nothing to tap where the lantern was left"; fail=1; }
python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
