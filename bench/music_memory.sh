#!/usr/bin/env bash
# The memory check of streamed music: runs the game headless on a copy of
# the demo pack whose title music is a five-minute track, and on one whose
# title music is missing (the title then plays none), and prints the peak
# resident memory of both runs. Exits 1 when the track costs 2 MB or more.
#   bench/music_memory.sh [VELMOR_EXECUTABLE]
# The default executable is build/bench/velmor (a Release build, made here).
set -euo pipefail
cd "$(dirname "$0")/.."
velmor=${1:-}
if [[ -z "$velmor" ]]; then
  build=build/bench
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMOR_TESTS=OFF >/dev/null
  ninja -C "$build" -j "${BENCH_JOBS:-6}" velmor >/dev/null
  velmor="$build/velmor"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
track="bundles/sounds/Assets/sounds/Pale_Pines_Old_Dreams_V2_(intro)"

cp -r content/demo "$work/none"
rm -f "$work/none/$track".*
cp -r "$work/none" "$work/long"
tools/make-demo-sound --long-track "$work/long/$track.wav" 300 >/dev/null

# 1500 frames at 0.02 s: the splash, then about 22 s of the title and its music.
peak() {
  local data="$work/data-$1"
  mkdir -p "$data"
  /usr/bin/time -f %M -o "$work/rss-$1" "$velmor" --headless --content "$work/$1" --data-dir "$data" \
    --frames 1500 --dt 0.02 --log "$work/log-$1" >/dev/null 2>&1
  cat "$work/rss-$1"
}
none=$(peak none)
long=$(peak long)
grep -q 'MUSIC NAME @#Pale_Pines' "$work/log-long" || { echo "the title music did not start" >&2; exit 1; }
python3 - "$none" "$long" "$work/long/$track.wav" <<'PY'
import os, sys
none, long, wav = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
seconds = (os.path.getsize(wav) - 44) / (22050 * 2)
whole = seconds * 44100 * 4 / 1048576
print(f"peak resident memory, headless, 1500 frames at 0.02 s:")
print(f"  title music missing (plays none): {none / 1024:8.1f} MB")
print(f"  title music a {seconds:.0f} s track:     {long / 1024:8.1f} MB")
print(f"  difference:                       {(long - none) / 1024:+8.2f} MB"
      f"  (decoded whole, its samples alone would be {whole:.1f} MB)")
sys.exit(0 if long - none < 2048 else 1)
PY
