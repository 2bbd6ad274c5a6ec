#!/usr/bin/env bash
# The start-up scenes walk, headless with a fixed frame time, from the first
# scene to the title scene; a tap skips the splash.
set -u
velmor=$1
src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0

"$velmor" --headless --frames 900 --dt 0.02 --content "$src/content/demo" --data-dir "$tmp/data" --log "$tmp/walk.log" >/dev/null 2>&1 || { echo "FAIL: the walk exited $?"; fail=1; }
order=$(grep -oE 'Scene "[^"]+" loaded' "$tmp/walk.log" | tr '\n' ' ')
expected='Scene "first" loaded Scene "_bundleInitializator" loaded Scene "splash" loaded Scene "menu" loaded '
if [ "$order" != "$expected" ]; then echo "FAIL: scenes loaded: $order"; fail=1; else echo "ok: $order"; fi

# A tap (the mouse is the first touch) during the splash goes straight on.
printf 'frame 40 mouse move 640 360\nframe 40 mouse down left\nframe 41 mouse up left\n' > "$tmp/tap.txt"
"$velmor" --headless --frames 100 --dt 0.02 --content "$src/content/demo" --data-dir "$tmp/data" --script "$tmp/tap.txt" --log "$tmp/tap.log" >/dev/null 2>&1 || { echo "FAIL: the tapped run exited $?"; fail=1; }
if grep -q 'Scene "menu" loaded' "$tmp/tap.log"; then echo "ok: the tap skipped the splash"; else echo "FAIL: a tap did not skip the splash"; fail=1; fi
exit $fail
