#!/usr/bin/env bash
# The codex, the journal and the map each closed by a click or a tap on its cross
# (tests/e2e/screens-close.script), from a save in the hall written here: the screen pages
# the run went through open and close in turn, and nothing opened the pause menu. Pictures
# are kept in $VELMOR_SHOTS when it is set.
set -u
source "$(dirname "$0")/lib.sh"
setup "$@"
mkdir -p "$tmp/data"
cat > "$tmp/save.json" <<'JSON'
{"curLevel": "01_01_hall", "version": 10, "rooms": ["00_01_depart", "01_01_hall", "01_09_remise"],
 "codex": ["00_lettre_01", "00_lettre_02"],
 "enigmas": ["00_03_facade_E01-T-", "00_01_depart_E01", "01_01_hall_E01", "01_09_remise_E01-S-"],
 "readJournalEntries": [], "cutscenes": ["00_01_depart_intro"], "objects": null}
JSON
"$save_tool" build save "$tmp/save.json" "$tmp/data/USER_saveFile.json" >/dev/null || { echo "FAIL: no save to start from"; exit 1; }
pictures=()
play "$src/tests/e2e/screens-close.script" "$tmp/data" screens-close run

# A panel's page is set to None twice on its closing; each change counts once.
pages=$(sed -n '/SceneManager::01_01_hall/,$p' "$tmp/run.log" | grep -xE '\[info\] (None|Main|Journal|Codex|Map)' \
  | sed 's/\[info\] //' | uniq | tr '\n' ' ')
if [ "$pages" = "Codex None Journal None Map None " ]; then
  echo "ok: each screen closed by its cross"
else
  echo "FAIL: the pages were: $pages"; fail=1
fi
if grep -q 'OPEN MENU' "$tmp/run.log"; then echo "FAIL: a cross opened the pause menu"; fail=1; fi
python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
