#!/usr/bin/env bash
# The attic's ouija board (03_06_grenier-ouija.script) from a save at the
# attic's door, in English and then in French: the ouija scene plays over
# the open board (the ghost's lines, the board's answers spelled), then a
# finger drags the planchette over A, B, R, A, H, A, M and the board solves
# its enigma. Checks the lines the scene showed, the pictures of the
# spelling (the planchette away from its rest place), and the saved game the
# run wrote: the scene recorded and the board's enigma solved. Pictures are
# kept in $VELMOR_SHOTS when it is set.
set -u
source "$(dirname "$0")/../lib.sh"
setup "$@"
pictures=()
here="$src/tests/e2e/rooms"

# run NAME [SETTINGS]
run() {
  mkdir -p "$tmp/$1"
  "$save_tool" build save "$here/03_06_grenier-ouija-save.json" "$tmp/$1/USER_saveFile.json" >/dev/null \
    || { echo "FAIL: $1: no save to start from"; fail=1; return; }
  if [ -n "${2:-}" ]; then
    "$save_tool" build settings "$2" "$tmp/$1/settings.velmor" >/dev/null \
      || { echo "FAIL: $1: no settings to start from"; fail=1; return; }
  fi
  play "$here/03_06_grenier-ouija.script" "$tmp/$1" "ouija-$1" "$1"
  local log="$tmp/$1.log"
  grep -q 'Scene "03_06_grenier" loaded' "$log" || { echo "FAIL: $1: the attic was not reached"; fail=1; }
  local lines
  lines=$(grep -c 'cut-scene "grenierOuija/03_06_grenier_ouija": line ' "$log")
  [ "$lines" -eq 10 ] && echo "ok: $1: the scene showed its ten lines of the ghost's" \
    || { echo "FAIL: $1: the scene showed $lines lines, not 10"; fail=1; }
  "$save_tool" dump "$tmp/$1/USER_saveFile.json" | python3 -c '
import json, sys
d = json.load(sys.stdin)
ok = "03_06_grenier_ouija" in d["cutscenes"] and "03_06_grenier_E20" in d["enigmas"] and "03_06_grenier_E21" not in d["enigmas"]
print(("ok: " if ok else "FAIL: ") + sys.argv[1] + ": saved scenes " + json.dumps(d["cutscenes"]) + ", enigmas " + json.dumps(d["enigmas"]))
sys.exit(0 if ok else 1)' "$1" || fail=1
}

run english
run french "$here/03_06_grenier-ouija-settings-fr.json"
grep -q 'Language: French' "$tmp/french.log" || { echo "FAIL: the French run was not in French"; fail=1; }

# The planchette (brown, about 60 pixels wide) is not at its rest place in
# the pictures of the spelling: the brown of its body moved off the rest
# spot (684, 500 from the top) to the letters.
python3 - "$src/tests/e2e" "$shots" <<'PY' || fail=1
import sys
sys.path.insert(0, sys.argv[1])
from png_check import decode

def brown(path, x0, y0, x1, y1):
    w, h, bpp, px = decode(path)
    n = 0
    for y in range(y0, y1):
        for x in range(x0, x1):
            i = (y * w + x) * bpp
            r, g, b = px[i], px[i + 1], px[i + 2]
            n += r > g + 20 and g > b and r < 200
    return n

ok = True
for lang in ("english", "french"):
    for label in ("spelling-who", "spelling-father", "spelling-name"):
        rest = brown(f"{sys.argv[2]}/ouija-{lang}-{label}.png", 660, 480, 710, 530)
        moved = rest < 200
        ok &= moved
        print(("ok: " if moved else "FAIL: ") + f"{lang} {label}: the planchette has left its rest place ({rest} brown pixels there)")
sys.exit(0 if ok else 1)
PY
python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
