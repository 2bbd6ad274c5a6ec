#!/usr/bin/env bash
# The nexus's text scenes played from a save in the nexus
# (01_11_NEXUS-scenes.script), then the room visited again from the save that
# run wrote (01_11_NEXUS-scenes-again.script): the scenes recorded in the
# saved game, the whisper that is never recorded and speaks on every visit,
# the title on the first visit only. Pictures are kept in $VELMOR_SHOTS when
# it is set.
set -u
source "$(dirname "$0")/../lib.sh"
setup "$@"
pictures=()
here="$src/tests/e2e/rooms"

# said RUN KEY: how many times the run's log shows the line KEY.
said() { grep -c "\": line $2\$" "$tmp/$1.log"; }
# expect WHAT ACTUAL WANTED
expect() {
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAIL: $1 ($2, not $3)"; fail=1; fi
}
# cutscenes DATA: the saved game's played scenes, one a line.
cutscenes() {
  "$save_tool" dump "$1/USER_saveFile.json" | python3 -c 'import json, sys; print("\n".join(json.load(sys.stdin)["cutscenes"]))'
}

mkdir -p "$tmp/first"
"$save_tool" build save "$here/01_11_NEXUS-scenes-save.json" "$tmp/first/USER_saveFile.json" >/dev/null \
  || { echo "FAIL: the save could not be built"; exit 1; }
play "$here/01_11_NEXUS-scenes.script" "$tmp/first" nexus-first first
for key in 01_11_NEXUS_welcome1 01_11_NEXUS_welcome2 01_11_NEXUS_echo1 01_11_NEXUS_mirror1 01_11_NEXUS_mirror2 \
           01_11_NEXUS_whisper1 01_11_NEXUS_orb1 01_11_NEXUS_orb2; do
  expect "first visit: the line $key, once" "$(said first $key)" 1
done
# The welcome waits for the orb's scene, the echo for the welcome.
order=$(grep -o '": line 01_11_NEXUS_[a-z]*' "$tmp/first.log" | sed 's/.*line //' | uniq | tr '\n' ' ')
expect "first visit: the scenes in the order they were met" "$order" \
  "01_11_NEXUS_mirror 01_11_NEXUS_whisper 01_11_NEXUS_orb 01_11_NEXUS_welcome 01_11_NEXUS_echo "
expect "first visit: the played scenes saved, the whisper not" "$(cutscenes "$tmp/first" | tr '\n' ' ')" \
  "00_01_depart_intro 00_03_facade_title 00_03_facade_entrance 01_11_NEXUS_title 01_11_NEXUS_mirror tutoPosessible 01_11_NEXUS_orb 01_11_NEXUS_welcome 01_11_NEXUS_echo 01_11_NEXUS_moth "
grep -q 'Missing animator\|no animator with a controller' "$tmp/first.log" \
  && { echo "FAIL: a scene had no animator"; fail=1; } || echo "ok: every scene had its animator"

mkdir -p "$tmp/again"
cp "$tmp/first/USER_saveFile.json" "$tmp/again/"
play "$here/01_11_NEXUS-scenes-again.script" "$tmp/again" nexus-again again
expect "second visit: the whisper speaks again" "$(said again 01_11_NEXUS_whisper1)" 1
for key in 01_11_NEXUS_welcome1 01_11_NEXUS_echo1 01_11_NEXUS_mirror1; do
  expect "second visit: no $key" "$(said again $key)" 0
done
expect "second visit: the saved scenes as they were" "$(cutscenes "$tmp/again")" "$(cutscenes "$tmp/first")"

# The title, cream letters high in the middle, on the first visit only.
python3 - "$src/tests/e2e" "$shots" <<'PY' || fail=1
import sys
sys.path.insert(0, sys.argv[1])
from png_check import decode

def cream(path):
    w, h, bpp, px = decode(path)
    n = 0
    for y in range(110, 150):
        for x in range(440, 840):
            i = (y * w + x) * bpp
            r, g, b = px[i:i + 3]
            n += r > 225 and g > 210 and 170 < b < 225
    return n

first, again = cream(f"{sys.argv[2]}/nexus-first-title.png"), cream(f"{sys.argv[2]}/nexus-again-no-title.png")
ok = first > 300 and again < 30
print(("ok: " if ok else "FAIL: ") + f"the title shows on the first visit only ({first} cream pixels, then {again})")
sys.exit(0 if ok else 1)
PY
python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
