#!/usr/bin/env bash
# Pictures of chosen frames in one headless run: the splash and the title
# scene come out as two different PNGs that are not one colour; a shot that
# cannot be written fails the run once it is over, the others still written.
set -u
velmor=$1
src=$2
here=$(dirname "$0")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
run() {  # run LOG -- args...
  local log=$1
  shift 2
  "$velmor" --headless --dt 0.02 --content "$src/content/demo" --data-dir "$tmp/data" --log "$tmp/$log" "$@" >"$tmp/out" 2>&1
}

# Given out of order; the splash is up at frame 60, the title at 450.
run shots.log -- --frames 460 --shot 450:"$tmp/title.png" --shot 60:"$tmp/splash.png"
rc=$?
if [ $rc != 0 ]; then echo "FAIL: the run with shots exited $rc"; cat "$tmp/out"; fail=1; fi
for f in splash title; do
  head -c 8 "$tmp/$f.png" 2>/dev/null | od -An -tx1 | grep -q '89 50 4e 47 0d 0a 1a 0a' || { echo "FAIL: $f.png is not a PNG"; fail=1; }
done
python3 "$here/png_check.py" "$tmp/splash.png" "$tmp/title.png" || fail=1
if grep -q 'frame 60 written' "$tmp/shots.log" && grep -q 'frame 450 written' "$tmp/shots.log"; then
  echo "ok: both shots logged"
else
  echo "FAIL: the log misses a shot"; fail=1
fi
# The title picture is taken after the splash: it shows the scene of frame 450.
before=$(grep -n 'Scene "menu" loaded' "$tmp/shots.log" | cut -d: -f1)
after=$(grep -n 'frame 450 written' "$tmp/shots.log" | cut -d: -f1)
if [ -n "$before" ] && [ -n "$after" ] && [ "$before" -lt "$after" ]; then echo "ok: the title shot follows the title's load"; else echo "FAIL: the title shot came before the title"; fail=1; fi

# Two pictures of one frame, and one with --screenshot on the last frame.
run same.log -- --frames 30 --shot 30:"$tmp/a.png" --shot 30:"$tmp/b.png" --screenshot "$tmp/last.png"
rc=$?
if [ $rc != 0 ]; then echo "FAIL: the run with one frame's shots exited $rc"; fail=1; fi
if [ -s "$tmp/a.png" ] && cmp -s "$tmp/a.png" "$tmp/b.png" && cmp -s "$tmp/a.png" "$tmp/last.png"; then
  echo "ok: one frame, three equal pictures"
else
  echo "FAIL: the pictures of one frame differ or are missing"; fail=1
fi

# A shot into a missing folder: exit 4 after the run, the other shot written.
run bad.log -- --frames 40 --shot 10:"$tmp/no-such-folder/x.png" --shot 20:"$tmp/good.png"
rc=$?
if [ $rc != 4 ]; then echo "FAIL: an unwritable shot exited $rc, expected 4"; fail=1; else echo "ok: an unwritable shot -> 4"; fi
[ -s "$tmp/good.png" ] || { echo "FAIL: the shot after the unwritable one is missing"; fail=1; }
grep -q 'ran 40 frames' "$tmp/bad.log" || { echo "FAIL: the run stopped at the unwritable shot"; fail=1; }

# Bad options exit 2 before the game starts.
for bad in "61:y.png" "61" "0:x.png" "x:y.png" "5:" ":y.png" "-3:y.png"; do
  run opt.log -- --frames 60 --shot "$bad"
  rc=$?
  if [ $rc != 2 ] || ! grep -q -- '--shot' "$tmp/out"; then echo "FAIL: --shot $bad exited $rc"; cat "$tmp/out"; fail=1; else echo "ok: --shot $bad -> 2"; fi
done
exit $fail
