# The checks every road of the demo shares, whichever device played it: the
# scenes it passed, what the log says it did, and the saved game it left, read
# by the game's own reader and by Mono's BinaryFormatter. Sourced after lib.sh
# (it uses `tmp`, `save_tool`, `velmor`, `src` and `fail`).

# scenes RUN: the scenes the run RUN loaded, in order, on one line.
scenes() { grep -oE 'Scene "[^"]+" loaded' "$tmp/$1.log" | sed 's/Scene "\(.*\)" loaded/\1/' | tr '\n' ' '; }

# check NAME JSON PYTHON-CONDITION: the condition on `s`, the save read from
# the JSON file, with a line either way.
check() {
  python3 - "$2" "$1" "$3" <<'PY' || fail=1
import json, sys
s = json.load(open(sys.argv[1]))
def record(name):
    return next((o["obj"] for o in s.get("objects") or [] if o and o.get("id") == name), None)
lantern, relic = record("lantern"), record("nexusRelic")
ok = eval("(" + sys.argv[3] + ")", {"s": s, "lantern": lantern, "relic": relic, "json": json})
print(("ok: " if ok else "FAIL: ") + sys.argv[2])
if not ok:
    print(json.dumps(s, indent=1, ensure_ascii=False)[:3000])
sys.exit(0 if ok else 1)
PY
}

# mono_reads_same SAVE JSON: Mono's BinaryFormatter reads SAVE as the game's
# reader did into JSON (skipped, with a line, without Mono).
mono_reads_same() {
  local save=$1 ours=$2 peer
  peer=$(dirname "$velmor")/tests/peers/nrbf/Assembly-CSharp.exe
  if command -v mono >/dev/null && [ ! -f "$peer" ] && command -v mcs >/dev/null; then
    peer=$tmp/Assembly-CSharp.exe
    [ -f "$peer" ] || mcs -nologo -out:"$peer" "$src/tests/peers/nrbf/NrbfPeer.cs" || fail=1
  fi
  if ! command -v mono >/dev/null || [ ! -f "$peer" ]; then
    echo "mcs or mono is not installed: the saved game's Mono reading is skipped"
  elif mono "$peer" dump save "$save" >"$ours.mono"; then
    python3 - "$ours" "$ours.mono" <<'PY' || fail=1
import json, struct, sys
ours, mono = (json.load(open(p)) for p in sys.argv[1:3])
def same(a, b):
    if isinstance(a, float) or isinstance(b, float):
        # Both print 32-bit floats; compare them as such. Mono prints a
        # negative zero as "0".
        f32 = lambda v: struct.unpack("<f", struct.pack("<f", float(v)))[0]
        return f32(a) == f32(b)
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
}

# road_checks RUN DATA TYPED [whole]: the road from the title with New game to
# the credits and the title again, played by the run RUN with the data folder
# DATA; TYPED is what the word lock saw, one actionText=... a check. The
# short road takes the second act's one errand (the relic from the manor's
# front into the nexus); with "whole" the road (the main one) also goes
# through every other room of the second act and does one thing in each.
road_checks() {
  local run=$1 data=$2 typed=$3 whole=${4:-} order expected opened closed checks missing freed malphas screen save
  local act2='00_03_facade 01_11_NEXUS 00_03_facade '
  [ -n "$whole" ] && act2='00_03_facade 02_08_tour 02_12_cellier 02_11_caverne-cachee 02_12_cellier 02_11_caverne-cachee 05_13_R-ruines 02_11_caverne-cachee 02_12_cellier 02_08_tour 02_07_SACRISTIE 03_06_grenier 02_07_SACRISTIE 02_08_tour 00_03_facade 01_11_NEXUS 01_38_cabinet-of-curiosities 01_11_NEXUS 02_14_generateur 01_11_NEXUS 00_03_facade '
  order=$(scenes "$run")
  expected="first _bundleInitializator splash menu SceneLoader SoundDisclaimer 00_01_depart 01_01_hall 01_09_remise 01_01_hall ${act2}01_01_hall 01_05_cage-escalier Credit Reload menu "
  if [ "$order" != "$expected" ]; then echo "FAIL: the road passed $order"; fail=1; else echo "ok: the road passed $order"; fi
  opened=$(grep -c 'ESCAPE BEHAVIOUR ------------------------------- OPEN MENU' "$tmp/$run.log")
  closed=$(grep -c 'ESCAPE BEHAVIOUR ------------------------------- CLOSE MENU' "$tmp/$run.log")
  if [ "$opened" = 1 ] && [ "$closed" = 1 ]; then echo "ok: the pause menu opened and closed"
  else echo "FAIL: the pause menu opened $opened and closed $closed times"; fail=1; fi
  checks=$(grep -oE 'actionText=[A-Za-z]*' "$tmp/$run.log" | tr '\n' ' ')
  if [ "$checks" = "$typed" ]; then echo "ok: the word lock checked $typed"
  else echo "FAIL: the word lock saw: $checks"; fail=1; fi
  missing=$(grep 'Asset load failed' "$tmp/$run.log" | sort -u)
  if [ -z "$missing" ]; then echo "ok: every picture and sound the road asked for was there"
  else echo "FAIL: missing on the road:"; echo "$missing"; fail=1; fi
  freed=$(grep -c 'Achievement done did it: Freed' "$tmp/$run.log")
  malphas=$(grep -c 'Achievement done did it: Malphas' "$tmp/$run.log")
  if [ "$freed" = 1 ] && [ "$malphas" = 0 ]; then echo "ok: the good ending's achievement, and not the bad one's"
  else echo "FAIL: the achievements Freed $freed and Malphas $malphas times"; fail=1; fi
  for screen in Book Codex Journal Map; do
    grep -qx "\[info\] $screen" "$tmp/$run.log" && echo "ok: the $screen screen opened" \
      || { echo "FAIL: the $screen screen never opened"; fail=1; }
  done

  # The saved game, as the game's own reader reads it.
  save=$data/USER_saveFile.json
  "$save_tool" dump "$save" >"$tmp/$run.json" || { echo "FAIL: velmor-save cannot read the road's save"; fail=1; }
  check "the saved room is the staircase" "$tmp/$run.json" 's["curLevel"] == "01_05_cage-escalier"'
  if [ -z "$whole" ]; then
    check "the visited rooms" "$tmp/$run.json" \
      's["rooms"] == ["00_01_depart", "01_01_hall", "01_09_remise", "00_03_facade", "01_11_NEXUS", "01_05_cage-escalier"]'
    check "the played scenes and tutorials" "$tmp/$run.json" \
      's["cutscenes"] == ["00_01_depart_intro", "cutsceneTutoCodex", "tutoPosessible", "cutsceneTutoJournal",
                          "00_03_facade_title", "01_11_NEXUS_title", "01_05_cage-escalier_IntroMalphas", "01_05_cage-escalier_EndMalphas"]'
  else
    check "the visited rooms: all fourteen" "$tmp/$run.json" \
      's["rooms"] == ["00_01_depart", "01_01_hall", "01_09_remise", "00_03_facade", "02_08_tour", "02_12_cellier",
                      "02_11_caverne-cachee", "05_13_R-ruines", "02_07_SACRISTIE", "03_06_grenier", "01_11_NEXUS",
                      "01_38_cabinet-of-curiosities", "02_14_generateur", "01_05_cage-escalier"]'
    check "the played scenes and tutorials: each room's title, the saw, the bats, the cat" "$tmp/$run.json" \
      's["cutscenes"] == ["00_01_depart_intro", "cutsceneTutoCodex", "tutoPosessible", "cutsceneTutoJournal",
                          "00_03_facade_title", "02_08_tour_title", "02_12_cellier_title", "02_11_caverne-cachee_title",
                          "02_11_caverne-cachee_sawScene", "05_13_R-ruines_title", "02_11_caverne-cachee_batZone",
                          "02_07_SACRISTIE_title", "03_06_grenier_title", "03_06_grenier_CatScene", "01_11_NEXUS_title",
                          "01_38_cabinet-of-curiosities_title", "02_14_generateur_title",
                          "01_05_cage-escalier_IntroMalphas", "01_05_cage-escalier_EndMalphas"]'
    check "the urn sent down the tower's chute lies in the cellar; the saw in the cave" "$tmp/$run.json" \
      'any(o["id"] == "urn" and o["obj"]["originLevel"] == "02_08_tour" and o["obj"]["currentLevel"] == "02_12_cellier"
           for o in s["objects"])
       and any(o["id"] == "caveSaw" and o["obj"]["currentLevel"] == "02_11_caverne-cachee" for o in s["objects"])'
  fi
  # Both endings' enigmas are solved at the end (the bad one's always is); the
  # good one's, solved only with the lantern brought, chose the scene.
  local act2_enigmas='"01_11_NEXUS_E01"'
  [ -n "$whole" ] && act2_enigmas='"01_11_NEXUS_E01", "02_08_tour_E12", "02_08_tour_E42", "02_08_tour_E11",
    "02_12_cellier_E42", "02_11_caverne-cachee_E48_saw", "02_11_caverne-cachee_E48_roots", "02_12_cellier_E48_light",
    "05_13_R-ruines_E31", "02_07_SACRISTIE_E31", "03_06_grenier_CatCall", "03_06_grenier_CatSeen",
    "01_38_cabinet-of-curiosities_MusicBox", "02_14_generateur_E01", "02_14_generateur_E02"'
  check "the solved enigmas: the map given, the letter, the door, the painting, the keypad, the shrine, the word lock,
    the second act's, the staircase door, the barrier, the meeting and its journal step, both endings" \
    "$tmp/$run.json" 'set(s["enigmas"]) == {"00_03_facade_E01-T-", "00_01_depart_lettre", "00_01_depart_E01",
                                            "01_01_hall_tableau", "01_01_hall_E01", "01_09_remise_E01-S-",
                                            "01_09_remise_E02", '"$act2_enigmas"', "01_01_hall_E05",
                                            "01_01_hall_E02", "01_05_cage-escalier_E01",
                                            "01_05_cage-escalier_E04", "01_05_cage-escalier_E02",
                                            "01_05_cage-escalier_E03"}'
  check "the codex: the letter's two pages and the painting" "$tmp/$run.json" \
    's["codex"] == ["00_lettre_01", "00_lettre_02", "01_01_tableau"]'
  check "the journal step of the notice, read" "$tmp/$run.json" 's["readJournalEntries"] == ["journal_manor_step1"]'
  check "the lantern's record: from the departure room, brought to the staircase" "$tmp/$run.json" \
    'lantern is not None and lantern["originLevel"] == "00_01_depart" and lantern["currentLevel"] == "01_05_cage-escalier"
     and lantern["isPossessible"] == "1" and lantern["isKinematic"] == "0"'
  check "the relic's record: from the manor's front, set down in the nexus" "$tmp/$run.json" \
    'relic is not None and relic["originLevel"] == "00_03_facade" and relic["currentLevel"] == "01_11_NEXUS"'

  # The same file, as the platform's own BinaryFormatter (Mono) reads it.
  mono_reads_same "$save" "$tmp/$run.json"
}
