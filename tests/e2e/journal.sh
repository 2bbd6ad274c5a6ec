#!/usr/bin/env bash
# The journal from a saved game with two threads (tests/e2e/journal.script):
# opened from the HUD with a tap, a tab changed, an empty chapter refused,
# closed with Escape, which saves the steps read; then a new step from the
# hall's notice makes the feather blink three times and shows the journal
# tutorial once. Pictures are kept in $VELMOR_SHOTS when it is set.
set -u
source "$(dirname "$0")/lib.sh"
setup "$@"
mkdir -p "$tmp/data"
script=$src/tests/e2e/journal.script

cat > "$tmp/save.json" <<'J'
{"curLevel": "01_01_hall", "version": 10, "rooms": ["00_01_depart", "01_01_hall", "01_09_remise"], "codex": [],
 "enigmas": ["00_01_depart_E01", "01_01_hall_E01", "01_09_remise_E01-S-"], "readJournalEntries": [],
 "cutscenes": ["00_01_depart_intro"], "objects": null}
J
"$save_tool" build save "$tmp/save.json" "$tmp/data/USER_saveFile.json" || { echo "FAIL: the save was not built"; exit 1; }

pictures=()
play "$script" "$tmp/data" journal run

save_field() {
  "$save_tool" dump "$tmp/data/USER_saveFile.json" | python3 -c "import json,sys; print(json.dumps(json.load(sys.stdin)['$1']))"
}
[ "$(save_field enigmas)" = '["00_01_depart_E01", "01_01_hall_E01", "01_09_remise_E01-S-", "01_01_hall_E03"]' ] \
  || { echo "FAIL: the solved enigmas are $(save_field enigmas)"; fail=1; }
read=$(save_field readJournalEntries)
[ "$read" = '["journal_manor_step1", "journal_manor_step2", "journal_shrine_step1", "journal_word_step1"]' ] \
  || { echo "FAIL: the steps read are $read"; fail=1; }
[ "$(save_field cutscenes)" = '["00_01_depart_intro", "cutsceneTutoJournal"]' ] \
  || { echo "FAIL: the played scenes are $(save_field cutscenes)"; fail=1; }
tutorials=$(grep -c 'Tutorial Boxe Journal' "$tmp/run.log")
[ "$tutorials" = 1 ] || { echo "FAIL: the journal tutorial showed $tutorials times"; fail=1; }
# Closing with Escape after reading saves before the notice is read.
grep -q 'SaveGame' <(sed -n '/ESCAPE BEHAVIOUR/,/Tutorial Boxe Journal/p' "$tmp/run.log") \
  || { echo "FAIL: closing the journal after reading did not save"; fail=1; }
if grep -E '^\[(error|warning)\]' "$tmp/run.log" | grep -v 'CursorContainer' | head -3 | grep -q .; then
  echo "FAIL: the log has problems:"; grep -E '^\[(error|warning)\]' "$tmp/run.log" | head -3; fail=1
fi

python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1

# The feather: ivory pixels in its place under the Journal button, bright at
# each blink's peak, dim between, gone after the third.
python3 - "$src/tests/e2e" "$shots" <<'PY' || fail=1
import sys
sys.path.insert(0, sys.argv[1])
import png_check

def feather(label):
    w, h, bpp, px = png_check.decode(f"{sys.argv[2]}/journal-{label}.png")
    n = 0
    for y in range(58, 122):
        for x in range(166, 214):
            i = (y * w + x) * bpp
            r, g, b = px[i], px[i + 1], px[i + 2]
            n += r > 150 and g > 140 and r - b > 12
    return n

seen = {k: feather(k) for k in ("journal-closed", "feather-1", "feather-dim-1", "feather-2", "feather-dim-2",
                                "feather-3", "feather-gone")}
peaks = [seen["feather-1"], seen["feather-2"], seen["feather-3"]]
dims = [seen["feather-dim-1"], seen["feather-dim-2"]]
ok = min(peaks) > 300 and max(dims) * 3 < min(peaks) and seen["feather-gone"] < 20 and seen["journal-closed"] < 20
print(("ok" if ok else "FAIL") + ": the feather's pixels", seen)
sys.exit(0 if ok else 1)
PY
exit $fail
