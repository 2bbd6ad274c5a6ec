#!/usr/bin/env bash
# The runner exits 0 after a normal headless run, 2 on bad options and 3 when
# the content cannot be loaded, each with a message that says why.
set -u
velmor=$1
src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Runs given no --data-dir fall back on the per-user folder: it must be a
# temporary one, never the home's.
export XDG_DATA_HOME="$tmp/xdg"
fail=0

expect() {  # expect CODE PATTERN -- args...
  local code=$1 pattern=$2
  shift 3
  "$velmor" "$@" >"$tmp/out" 2>&1
  local rc=$?
  if [ "$rc" != "$code" ]; then
    echo "FAIL: velmor $* exited $rc, expected $code"; cat "$tmp/out"; fail=1; return
  fi
  if ! grep -q -- "$pattern" "$tmp/out"; then
    echo "FAIL: velmor $* did not print '$pattern'"; cat "$tmp/out"; fail=1; return
  fi
  echo "ok: velmor $* -> $rc"
}

expect 0 'loaded from bundle' -- --headless --frames 120 --dt 0.02 --content "$src/content/demo" --data-dir "$tmp/data" --log "$tmp/run.log"
grep -q 'loaded from bundle' "$tmp/run.log" || { echo "FAIL: the log file misses the scene load"; fail=1; }
expect 0 'screenshot written' -- --headless --frames 30 --dt 0.02 --content "$src/content/demo" --data-dir "$tmp/data" --screenshot "$tmp/shot.png"
head -c 8 "$tmp/shot.png" | od -An -tx1 | grep -q '89 50 4e 47 0d 0a 1a 0a' || { echo "FAIL: the screenshot is not a PNG"; fail=1; }
# Frame times: a frame's milliseconds and scene a line; a file that
# cannot be written exits 4 once the run is over.
expect 0 'loaded from bundle' -- --headless --frames 40 --dt 0.02 --content "$src/content/demo" --data-dir "$tmp/data" --frame-times "$tmp/times.txt"
lines=$(grep -cE '^[0-9]+\.[0-9]{4} [A-Za-z0-9_-]+$' "$tmp/times.txt" 2>/dev/null)
[ "$lines" = 40 ] && [ "$(wc -l <"$tmp/times.txt")" = 40 ] && ! grep -q '^0\.0000 ' "$tmp/times.txt" \
  || { echo "FAIL: --frame-times wrote $lines good lines of $(wc -l <"$tmp/times.txt" 2>/dev/null) for 40 frames"; fail=1; }
expect 4 'cannot write the frame times' -- --headless --frames 5 --dt 0.02 --content "$src/content/demo" --data-dir "$tmp/data" --frame-times "$tmp/no-such-folder/times.txt"
expect 2 'frame-times needs' -- --headless --frame-times ""
# A copy of the data folder after a frame: the files as they stood then.
echo "kept" >"$tmp/data/note.txt"
expect 0 'data folder copied' -- --headless --frames 20 --dt 0.02 --content "$src/content/demo" --data-dir "$tmp/data" --copy-data "10:$tmp/copy/of/data"
[ "$(cat "$tmp/copy/of/data/note.txt" 2>/dev/null)" = kept ] || { echo "FAIL: --copy-data did not copy the folder's files"; fail=1; }
expect 2 'copy-data needs' -- --headless --copy-data 10
expect 2 'past the run' -- --headless --frames 5 --copy-data "6:$tmp/late"
expect 2 'unknown option' -- --headless --bogus
expect 2 'needs a whole number' -- --headless --frames lots
expect 2 'needs seconds' -- --headless --dt 0
expect 3 'is not a folder' -- --headless --frames 1 --content "$tmp/no-such-pack"
expect 2 'screenshot' -- --headless --frames 0 --screenshot "$tmp/none.png"
mkdir -p "$tmp/empty-pack"
expect 3 'lists no scenes' -- --headless --frames 1 --content "$tmp/empty-pack"
exit $fail
