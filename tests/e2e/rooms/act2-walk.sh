#!/usr/bin/env bash
# The second act's rooms walked through from the hall (act2-walk.script),
# from a save in the hall with the vision power: every room is entered in
# the walk's order and ends in the saved game's visited rooms, a picture of
# each is taken, and the walk ends back in the hall. Without the power the
# hall's front door stays shut. Pictures are kept in $VELMOR_SHOTS when set.
set -u
source "$(dirname "$0")/../lib.sh"
setup "$@"
pictures=()
here="$src/tests/e2e/rooms"
walk=(01_01_hall 00_03_facade 01_11_NEXUS 01_38_cabinet-of-curiosities 01_11_NEXUS 02_14_generateur 01_11_NEXUS
      00_03_facade 02_08_tour 02_12_cellier 02_11_caverne-cachee 05_13_R-ruines 02_11_caverne-cachee 02_12_cellier
      02_08_tour 02_07_SACRISTIE 03_06_grenier 02_07_SACRISTIE 02_08_tour 00_03_facade 01_01_hall)

# run NAME ENIGMAS: plays the walk from the save with the solved ENIGMAS.
run() {
  mkdir -p "$tmp/$1"
  sed "s/\"enigmas\": \[[^]]*\]/\"enigmas\": $2/" "$here/act2-walk-save.json" >"$tmp/$1.json"
  "$save_tool" build save "$tmp/$1.json" "$tmp/$1/USER_saveFile.json" >/dev/null \
    || { echo "FAIL: $1: the save could not be built"; fail=1; return; }
  play "$here/act2-walk.script" "$tmp/$1" "act2-$1" "$1"
}

run vision '["01_01_hall_E01", "01_09_remise_E01-S-"]'
entered=$(sed -n 's/.*Scene "\([^"]*\)" loaded from bundle "scenes\/[0-9].*/\1/p' "$tmp/vision.log" | tr '\n' ' ')
if [ "$entered" = "${walk[*]} " ]; then
  echo "ok: the walk goes through the act's rooms in order and back to the hall"
else
  echo "FAIL: the rooms entered were: $entered"
  fail=1
fi
grep -E '\[(warning|error)\]' "$tmp/vision.log" | sort | uniq -c | sed 's/^/  logged: /'
grep -qE '\[(warning|error)\]' "$tmp/vision.log" && { echo "FAIL: the walk logged warnings or errors"; fail=1; }

"$save_tool" dump "$tmp/vision/USER_saveFile.json" >"$tmp/vision.dump" 2>&1 \
  || { echo "FAIL: the saved game could not be read"; fail=1; }
for room in "${walk[@]}"; do
  grep -q "\"$room\"" "$tmp/vision.dump" || { echo "FAIL: $room is not in the saved rooms"; fail=1; }
done
grep -q '"curLevel": "01_01_hall"' "$tmp/vision.dump" && echo "ok: the save names the hall" \
  || { echo "FAIL: the save does not name the hall"; fail=1; }

# Without the power, the front door does not open: the run stays in the hall.
pictures_before=("${pictures[@]}")
run blind '["01_01_hall_E01"]'
pictures=("${pictures_before[@]}")
if grep -q 'Scene "00_03_facade" loaded' "$tmp/blind.log"; then
  echo "FAIL: without vision the front door let the ghost out"; fail=1
else
  echo "ok: without vision the front door stays shut"
fi

python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
