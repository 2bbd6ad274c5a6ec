#!/usr/bin/env bash
# The staircase's scenes (tests/e2e/staircase-scenes.script), headless at
# --dt 0.02, from saved games placed in the staircase: with nothing carried
# the demon's first meeting plays and then the bad ending; with the meeting
# played and the lantern brought, the good ending plays at once. Both go on
# to the credits and back to the title; the saved game then holds the
# scenes, the endings' enigmas and no more. The pause menu opened on a line
# of the meeting and closed again loses no line: that line shows again and
# the meeting's lines come as without the menu. Pictures are kept in
# $VELMOR_SHOTS when it is set.
set -u
source "$(dirname "$0")/lib.sh"
setup "$@"
here=$(dirname "$0")
script=$src/tests/e2e/staircase-scenes.script

# save NAME ENIGMAS CUTSCENES: a saved game in the staircase.
save() {
  mkdir -p "$tmp/$1"
  cat > "$tmp/$1.json" <<J
{"curLevel": "01_05_cage-escalier", "version": 10,
 "rooms": ["00_01_depart", "01_01_hall", "01_09_remise", "01_05_cage-escalier"], "codex": [],
 "enigmas": [$2], "readJournalEntries": [], "cutscenes": [$3], "objects": []}
J
  "$save_tool" build save "$tmp/$1.json" "$tmp/$1/USER_saveFile.json" >/dev/null || { echo "FAIL: no save $1"; fail=1; }
}

# play NAME LAST SHOTS...: runs the script on the data folder NAME without its
# taps after frame LAST (so that the credits play to their end), with
# "FRAME:LABEL" pictures.
play() {
  local name=$1 last=$2 args=() frames
  shift 2
  frames=$(sed -n 's/^# frames \([0-9]*\)$/\1/p' "$script")
  awk -v last="$last" '!($1 == "frame" && $2 + 0 > last)' "$script" > "$tmp/$name.script"
  for s in "$@"; do
    args+=(--shot "${s%%:*}:$shots/$name-${s#*:}.png")
    pictures+=("$shots/$name-${s#*:}.png")
  done
  "$velmor" --headless --frames "$frames" --dt 0.02 --content "$src/content/demo" --data-dir "$tmp/$name" \
    --script "$tmp/$name.script" --log "$tmp/$name.log" "${args[@]}" >"$tmp/$name.out" 2>&1 \
    || { echo "FAIL: $name exited $?"; tail -5 "$tmp/$name.out"; fail=1; }
}

scenes() { grep -oE 'Scene "[^"]+" loaded' "$tmp/$1.log" | sed 's/Scene "\(.*\)" loaded/\1/' | tr '\n' ' '; }
field() {
  "$save_tool" dump "$tmp/$1/USER_saveFile.json" | python3 -c "import json,sys; print(json.dumps(json.load(sys.stdin)['$2']))"
}
expect() {  # WHAT GOT WANTED
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAIL: $1: $2, not $3"; fail=1; fi
}

old='"01_09_remise_E01-S-", "01_09_remise_E02"'
pictures=()
save bad "$old" '"00_01_depart_intro"'
play bad 4000 560:demon-line 690:ghost-line 2700:ending-demon 3900:ending-ghost 4130:fade 4400:credits 5590:title
expect "with nothing carried the scenes ran to the credits and the title" "$(scenes bad)" \
  'first _bundleInitializator splash menu SceneLoader 01_05_cage-escalier Credit Reload menu '
expect "the saved scenes" "$(field bad cutscenes)" \
  '["00_01_depart_intro", "01_05_cage-escalier_IntroMalphas", "01_05_cage-escalier_EndMalphas"]'
expect "the saved enigmas" "$(field bad enigmas)" \
  "[$old, \"01_05_cage-escalier_E01\", \"01_05_cage-escalier_E04\", \"01_05_cage-escalier_E03\"]"
expect "the bad ending's achievement" "$(grep -c 'Achievement done did it: Malphas' "$tmp/bad.log")" 1

save good "$old, \"01_05_cage-escalier_E01\", \"01_05_cage-escalier_E04\", \"01_05_cage-escalier_E02\"" \
  '"00_01_depart_intro", "01_05_cage-escalier_IntroMalphas"'
play good 1950 560:ending-demon 1800:ending-ghost 2300:credits 3400:title
expect "with the lantern brought the good ending ran to the credits and the title" "$(scenes good)" \
  'first _bundleInitializator splash menu SceneLoader 01_05_cage-escalier Credit Reload menu '
expect "the saved scenes" "$(field good cutscenes)" \
  '["00_01_depart_intro", "01_05_cage-escalier_IntroMalphas", "01_05_cage-escalier_EndMalphas"]'
expect "the good ending's achievement" "$(grep -c 'Achievement done did it: Freed' "$tmp/good.log")" 1
expect "no bad ending" "$(grep -c 'Achievement done did it: Malphas' "$tmp/good.log")" 0

# The bad run's script with Escape on the demon's line at frame 560 and again
# at 640, and every tap after frame 540 two taps later: the first of them
# closes the line shown again.
save paused "$old" '"00_01_depart_intro"'
awk '$1 == "frame" && $2 + 0 > 540 { $2 += 124 } { print }
     $1 == "frame" && $2 == 523 && $4 == "up" {
       print "frame 560 key down Escape"; print "frame 561 key up Escape"
       print "frame 640 key down Escape"; print "frame 641 key up Escape" }' "$script" > "$tmp/paused-full.script"
sed -i 's/^# frames .*/# frames 2700/' "$tmp/paused-full.script"
script=$tmp/paused-full.script play paused 2700 600:paused 670:line-again
meeting() { sed -n 's/.*_IntroMalphas": line //p' "$tmp/$1.log"; }
paused_lines=$(meeting paused | uniq | tr '\n' ' ')
bad_lines=$(meeting bad | tr '\n' ' ')
expect "the meeting's lines under the pause menu" "$paused_lines" "$bad_lines"
expect "the line the menu closed shows again" "$(meeting paused | uniq -d | wc -l)" 1
expect "every line of the meeting" "$(meeting bad | wc -l)" 29

python3 "$here/png_check.py" "${pictures[@]}" || fail=1
exit $fail
