#!/usr/bin/env bash
# A tap at each of the first 60 frames of the start-up walk, by touch, by the
# Return key or by the pad's A button in turn: every run reaches the title.
# In the splash's first frames its own load is still finishing when the tap
# asks for the title; that request must not be lost.
set -u
velmor=$1
src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

run_one() {  # run_one FRAME
  local f=$1 next=$(($1 + 1)) dir="$tmp/$1"
  mkdir -p "$dir"
  case $((f % 3)) in
    0) printf 'frame %d key down Return\nframe %d key up Return\n' "$f" "$next" ;;
    1) printf 'frame %d touch down 640 360\nframe %d touch up\n' "$f" "$next" ;;
    2) printf 'frame %d pad connect Test pad\nframe %d pad button down a\nframe %d pad button up a\n' "$f" "$f" "$next" ;;
  esac >"$dir/tap.txt"
  "$velmor" --headless --frames 450 --dt 0.02 --content "$src/content/demo" --data-dir "$dir/data" \
    --script "$dir/tap.txt" --log "$dir/run.log" >"$dir/out" 2>&1
  local rc=$?
  if [ "$rc" != 0 ] || ! grep -q 'Scene "menu" loaded' "$dir/run.log"; then
    echo "FAIL: a tap at frame $f (exit $rc) left the game on: $(grep -oE 'Scene "[^"]+" loaded' "$dir/run.log" | tail -1)"
    return 1
  fi
}
export -f run_one
export velmor src tmp
if seq 1 60 | xargs -P 4 -I{} bash -c 'run_one {}'; then
  echo "ok: a tap at any of the first 60 frames reaches the title"
  exit 0
fi
exit 1
