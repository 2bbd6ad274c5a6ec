#!/usr/bin/env bash
# The sacristy's glittering books: the psalter is read, its page goes into
# the codex and its glitter stops at once, gone a few seconds later; the
# missal, not read, glitters on. The glitter is counted in the pictures just
# over each book. Pictures are kept in $VELMOR_SHOTS when it is set.
set -u
source "$(dirname "$0")/../lib.sh"
setup "$@"
pictures=()
here=$src/tests/e2e/rooms

export VELMOR_SEED=52
from_save "$here/02_07_SACRISTIE-glitter-save.json" "$tmp/data"
play "$here/02_07_SACRISTIE-glitter.script" "$tmp/data" sacristy-glitter
grep -q 'Scene "02_07_SACRISTIE" loaded' "$tmp/sacristy-glitter.log" || { echo "FAIL: the sacristy was not reached"; fail=1; }
codex=$("$save_tool" dump "$tmp/data/USER_saveFile.json" | python3 -c "import json, sys; print(' '.join(json.load(sys.stdin)['codex']))")
[ "$codex" = "02_07_psautier" ] && echo "ok: the psalter's page is in the codex, the missal's is not" \
  || { echo "FAIL: the codex holds \"$codex\""; fail=1; }

# Gold sparkle over each book (world y 3.6 to 4.5 over its width).
python3 - "$src/tests/e2e/png_check.py" "$shots"/sacristy-glitter-{arrival,psalter-glitter-gone}.png <<'PY' || fail=1
import importlib.util, sys
spec = importlib.util.spec_from_file_location("png_check", sys.argv[1])
png = importlib.util.module_from_spec(spec)
spec.loader.exec_module(png)

def sparkles(path, left, right):
    w, h, bpp, px = png.decode(path)
    n = 0
    for y in range(36, 96):
        for x in range(left, right):
            r, g, b = px[(y * w + x) * bpp:(y * w + x) * bpp + 3]
            n += r > 200 and g > 170 and b < 150
    return n

before, after = sys.argv[2], sys.argv[3]
checks = [("the psalter glitters at first", sparkles(before, 124, 234) > 3),
          ("the missal glitters at first", sparkles(before, 272, 372) > 3),
          ("the psalter's glitter is gone once read", sparkles(after, 124, 234) == 0),
          ("the missal glitters on", sparkles(after, 272, 372) > 3)]
for name, ok in checks:
    print(("ok: " if ok else "FAIL: ") + name)
sys.exit(0 if all(ok for _, ok in checks) else 1)
PY
if grep -qE '\[(error|warning)\]|AddressSanitizer|runtime error' "$tmp"/*.log "$tmp"/*.out; then
  echo "FAIL: errors or warnings in the run"; grep -m5 -E '\[(error|warning)\]|AddressSanitizer|runtime error' "$tmp"/*.log "$tmp"/*.out; fail=1
fi
python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
