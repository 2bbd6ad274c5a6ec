#!/usr/bin/env bash
# The sacristy's shelf and weighing scale (02_07_SACRISTIE-shelf-scale.script)
# from the save at the sacristy's door: two swaps of two books each put the
# shelf in order, then the chalice and the candlestick, carried onto the
# scale's platform and let go, weigh 54. Checks that the shelf game was won
# and that the saved game the run wrote holds both enigmas. Pictures are
# kept in $VELMOR_SHOTS when it is set.
set -u
source "$(dirname "$0")/../lib.sh"
setup "$@"
pictures=()
here="$src/tests/e2e/rooms"

mkdir -p "$tmp/data"
"$save_tool" build save "$here/02_07_SACRISTIE-dragdrop-save.json" "$tmp/data/USER_saveFile.json" >/dev/null \
  || { echo "FAIL: no save to start from"; exit 1; }
play "$here/02_07_SACRISTIE-shelf-scale.script" "$tmp/data" sacristie-shelf-scale

log="$tmp/sacristie-shelf-scale.log"
grep -q 'FindObjectWithName:02_07_SACRISTIE_E20' "$log" && grep -q 'MiniGameDragNDropComponent: won' "$log" \
  && echo "ok: the shelf game opened and was won" || { echo "FAIL: the shelf game was not won"; fail=1; }

enigmas=$("$save_tool" dump "$tmp/data/USER_saveFile.json" | python3 -c "import json,sys; print(' '.join(json.load(sys.stdin)['enigmas']))")
for id in 02_07_SACRISTIE_E20 02_07_SACRISTIE_E22; do
  case " $enigmas " in
    *" $id "*) echo "ok: the saved game holds $id" ;;
    *) echo "FAIL: $id is not among the saved enigmas: $enigmas"; fail=1 ;;
  esac
done

python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
