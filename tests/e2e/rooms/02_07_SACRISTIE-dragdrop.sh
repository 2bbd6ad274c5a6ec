#!/usr/bin/env bash
# The sacristy's books game solved by drags (02_07_SACRISTIE-dragdrop.script)
# from a save at the sacristy's door: one book carried by the mouse, one by
# a finger, one turned by a click and carried by the pad. Checks that each
# book snapped onto its slot, that the game was won, and that the saved game
# the run wrote holds the books' enigma. Pictures are kept in $VELMOR_SHOTS
# when it is set.
set -u
source "$(dirname "$0")/../lib.sh"
setup "$@"
pictures=()
here="$src/tests/e2e/rooms"

mkdir -p "$tmp/data"
"$save_tool" build save "$here/02_07_SACRISTIE-dragdrop-save.json" "$tmp/data/USER_saveFile.json" >/dev/null \
  || { echo "FAIL: no save to start from"; exit 1; }
play "$here/02_07_SACRISTIE-dragdrop.script" "$tmp/data" sacristie-books

log="$tmp/sacristie-books.log"
grep -q 'Scene "02_07_SACRISTIE" loaded' "$log" || { echo "FAIL: the sacristy was not reached"; fail=1; }
grep -q 'FindObjectWithName:02_07_SACRISTIE_E21' "$log" && echo "ok: the lectern opened the books game" \
  || { echo "FAIL: the books game did not open"; fail=1; }
snaps=$(grep -c '^\[info\] ici$' "$log")
[ "$snaps" -eq 3 ] && echo "ok: three books snapped onto their slots" \
  || { echo "FAIL: $snaps books snapped onto their slots, not 3"; fail=1; }
grep -q 'MiniGameDragNDropComponent: won' "$log" && echo "ok: the game was won" || { echo "FAIL: the game was not won"; fail=1; }

enigmas=$("$save_tool" dump "$tmp/data/USER_saveFile.json" | python3 -c "import json,sys; print(' '.join(json.load(sys.stdin)['enigmas']))")
case " $enigmas " in
  *" 02_07_SACRISTIE_E21 "*) echo "ok: the saved game holds the books' enigma" ;;
  *) echo "FAIL: the saved game's enigmas are: $enigmas"; fail=1 ;;
esac

python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
