#!/usr/bin/env bash
# The front's entrance scene and the hall's two scenes of the way back in
# (00_03_facade-entrance.script, from a save in the front), then the hall
# again from the save that run wrote (00_03_facade-entrance-again.script):
# the scenes recorded in the saved game, each line once, and the titles of
# the front and the hall on the first visit only. Pictures are kept in
# $VELMOR_SHOTS when it is set.
set -u
source "$(dirname "$0")/../lib.sh"
setup "$@"
pictures=()
here="$src/tests/e2e/rooms"

said() { grep -c "\": line $2\$" "$tmp/$1.log"; }
expect() {
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAIL: $1 ($2, not $3)"; fail=1; fi
}
dump() { "$save_tool" dump "$1/USER_saveFile.json"; }

mkdir -p "$tmp/first"
"$save_tool" build save "$here/00_03_facade-entrance-save.json" "$tmp/first/USER_saveFile.json" >/dev/null \
  || { echo "FAIL: the save could not be built"; exit 1; }
play "$here/00_03_facade-entrance.script" "$tmp/first" front-first first
for key in 00_03_facade_cutScene_entrance 01_01_hall_cutScene_entrance4 01_01_hall_cutScene_entrance5; do
  expect "the line $key, once" "$(said first $key)" 1
done
dump "$tmp/first" >"$tmp/first.json" || { echo "FAIL: velmor-save cannot read the save"; fail=1; }
python3 - "$tmp/first.json" <<'PY' || fail=1
import json, sys
s = json.load(open(sys.argv[1]))
played = s["cutscenes"]
checks = [
    ("the save is in the hall", s["curLevel"] == "01_01_hall"),
    ("the front's title, its entrance, the hall's title and its arrival recorded, in that order",
     [c for c in played if c.startswith(("00_03", "01_01"))] ==
     ["00_03_facade_title", "00_03_facade_entrance", "01_01_hall_cutScene", "01_01_hall_arrival"]),
    ("the entrance's enigma solved", "00_03_facade_E01" in s["enigmas"]),
]
for what, ok in checks:
    print(("ok: " if ok else "FAIL: ") + what)
sys.exit(0 if all(ok for _, ok in checks) else 1)
PY

mkdir -p "$tmp/again"
cp "$tmp/first/USER_saveFile.json" "$tmp/again/"
play "$here/00_03_facade-entrance-again.script" "$tmp/again" front-again again
expect "the hall again: no scene speaks" "$(grep -c '": line ' "$tmp/again.log")" 0
dump "$tmp/again" >"$tmp/again.json"
expect "the hall again: the saved scenes as they were" \
  "$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["cutscenes"])' "$tmp/again.json")" \
  "$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["cutscenes"])' "$tmp/first.json")"

# The titles, cream letters high in the middle: the front's and the hall's
# on their first visits, none on the hall's next.
python3 - "$src/tests/e2e" "$shots" <<'PY' || fail=1
import sys
sys.path.insert(0, sys.argv[1])
from png_check import decode

def cream(name):
    w, h, bpp, px = decode(f"{sys.argv[2]}/{name}.png")
    n = 0
    for y in range(110, 150):
        for x in range(440, 840):
            i = (y * w + x) * bpp
            r, g, b = px[i:i + 3]
            n += r > 225 and g > 210 and 170 < b < 225
    return n

front, hall, again = cream("front-first-front-title"), cream("front-first-hall-title"), cream("front-again-hall-again")
ok = front > 300 and hall > 300 and again < 30
print(("ok: " if ok else "FAIL: ") + f"the titles on first visits only (front {front}, hall {hall}, hall again {again})")
sys.exit(0 if ok else 1)
PY
python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
