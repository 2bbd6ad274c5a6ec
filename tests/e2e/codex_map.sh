#!/usr/bin/env bash
# The codex, its close-up and the map (tests/e2e/codex-map.script), from a
# save in the hall written here: the codex holds the letter's two pages, the
# hall's painting and a crafted entry that climbs out of the books' folder.
# Checks the screens opened and closed, that the crafted entry was refused,
# and the pictures. Pictures are kept in $VELMOR_SHOTS when it is set.
set -u
source "$(dirname "$0")/lib.sh"
setup "$@"
mkdir -p "$tmp/data"

cat > "$tmp/save.json" <<'JSON'
{"curLevel": "01_01_hall", "version": 0, "rooms": ["00_01_depart", "01_01_hall"],
 "codex": ["00_lettre_01", "00_lettre_02", "01_01_tableau", "01_../../english/00_lettre_01"],
 "enigmas": ["00_03_facade_E01-T-"], "readJournalEntries": [], "cutscenes": ["00_01_depart_intro"], "objects": []}
JSON
"$save_tool" build save "$tmp/save.json" "$tmp/data/USER_saveFile.json" >/dev/null || { echo "FAIL: no save to start from"; exit 1; }

script=$src/tests/e2e/codex-map.script
pictures=()
play "$script" "$tmp/data" codex run

# expect TEXT WHAT: the log holds TEXT.
expect() {
  if grep -qF -- "$1" "$tmp/run.log"; then echo "ok: $2"; else echo "FAIL: $2 (no \"$1\" in the log)"; fail=1; fi
}
expect 'Scene "01_01_hall" loaded' "Continue reached the hall"
expect 'CODEX!!!' "the codex opened"
expect 'the entry "01_../../english/00_lettre_01" is not a picture name' "the crafted entry was refused"
expect 'Book' "the close-up opened"
expect 'GameSingletone: DPad_Left!!!' "the map was asked for"
if grep -q 'ERROR\|AddressSanitizer\|runtime error' "$tmp/run.log" "$tmp/run.out"; then
  echo "FAIL: errors in the run"; grep -m5 'ERROR\|AddressSanitizer\|runtime error' "$tmp/run.log" "$tmp/run.out"; fail=1
fi
codex=$("$save_tool" dump "$tmp/data/USER_saveFile.json" | python3 -c "import json,sys; print(len(json.load(sys.stdin)['codex']))")
[ "$codex" = 4 ] || { echo "FAIL: the saved codex holds $codex entries"; fail=1; }
python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
