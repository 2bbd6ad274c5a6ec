#!/usr/bin/env bash
# The credits, headless at --dt 0.02: six releases of Escape at the title open
# them; the outro plays to its end and the game goes back to the title through
# "Reload"; a second run skips it with a key.
set -u
velmor=$1
src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0

series() {
    local f=$1
    for i in 0 1 2 3 4 5; do
        echo "frame $((f + i * 4)) key down Escape"
        echo "frame $((f + i * 4 + 1)) key up Escape"
    done
}

series 500 > "$tmp/natural.txt"
"$velmor" --headless --frames 1200 --dt 0.02 --content "$src/content/demo" --data-dir "$tmp/data1" \
    --script "$tmp/natural.txt" --log "$tmp/natural.log" >/dev/null 2>&1 || { echo "FAIL: the natural run exited $?"; fail=1; }
order=$(grep -oE 'Scene "[^"]+" loaded' "$tmp/natural.log" | tr '\n' ' ')
expected='Scene "first" loaded Scene "_bundleInitializator" loaded Scene "splash" loaded Scene "menu" loaded Scene "Credit" loaded Scene "Reload" loaded Scene "menu" loaded '
if [ "$order" != "$expected" ]; then echo "FAIL: scenes loaded: $order"; fail=1; else echo "ok: the credits played to their end and the title came back"; fi
if grep -q 'Stopping the video' "$tmp/natural.log"; then echo "FAIL: the natural end stopped the video"; fail=1; fi
if grep -qE '\[error\].*(Video|outro)' "$tmp/natural.log"; then echo "FAIL: the outro did not play"; grep -E '\[error\]' "$tmp/natural.log"; fail=1; fi

# Skipped: Space (no game key) held for a frame, two seconds in.
{ series 500; echo "frame 640 key down Space"; echo "frame 641 key up Space"; } > "$tmp/skip.txt"
"$velmor" --headless --frames 760 --dt 0.02 --content "$src/content/demo" --data-dir "$tmp/data2" \
    --script "$tmp/skip.txt" --log "$tmp/skip.log" >/dev/null 2>&1 || { echo "FAIL: the skipped run exited $?"; fail=1; }
order=$(grep -oE 'Scene "[^"]+" loaded' "$tmp/skip.log" | tail -3 | tr '\n' ' ')
if [ "$order" != 'Scene "Credit" loaded Scene "Reload" loaded Scene "menu" loaded ' ] || ! grep -q 'Stopping the video' "$tmp/skip.log"; then
    echo "FAIL: the skip did not lead back to the title: $order"; fail=1
else
    echo "ok: a key skipped the credits"
fi
exit $fail
