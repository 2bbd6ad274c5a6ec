#!/usr/bin/env bash
# Times the main road (tests/e2e/main-road.script) in a Release build,
# headless with every frame drawn by the software renderer at 1280x720:
# prints the whole run's wall time and, per room, the median and the 99th
# percentile of its frame times. Exits 1 when the median frame of a room
# reaches 0.8 ms (5 % of a 60 Hz frame). Extra options go to the runner
# (--full-redraw: every frame drawn whole).
#   bench/main_road_times.sh [--full-redraw]
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/release
jobs=${BENCH_JOBS:-$(nproc)}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMOR_TESTS=OFF >/dev/null
ninja -C "$build" -j "$jobs" velmor >/dev/null
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
script=tests/e2e/main-road.script
frames=$(sed -n 's/^# frames \([0-9]*\)$/\1/p' "$script")

start=$(date +%s.%N)
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$build/velmor" --headless --frames "$frames" --dt 0.02 \
  --size 1280x720 --content content/demo --data-dir "$tmp/data" --script "$script" \
  --frame-times "$tmp/times.txt" "$@" >"$tmp/out" 2>&1
end=$(date +%s.%N)

python3 bench/frame_table.py "$tmp/times.txt" "$start" "$end" --budget 0.8
