#!/usr/bin/env bash
# Times an input script (by default the main road, tests/e2e/main-road.script)
# in a Release build, headless with every frame drawn by the software
# renderer at 1280x720: prints the whole run's wall time and, per scene, the
# median and the 99th percentile of its frame times, the frames that load a
# scene left out. Exits 1 when a room's median frame reaches 0.8 ms (5 % of
# a 60 Hz frame) or its 99th percentile 4 ms. DATA is the data folder the
# run starts from (copied), or a saved game as velmor-save builds it from
# JSON (tests/e2e/rooms/act2-walk-save.json); none: a new player's. Options
# after them go to the runner (--full-redraw: every frame drawn whole).
#   bench/main_road_times.sh [SCRIPT [DATA]] [--full-redraw]
#   bench/main_road_times.sh tests/e2e/rooms/act2-walk.script tests/e2e/rooms/act2-walk-save.json
set -euo pipefail
cd "$(dirname "$0")/.."
script=tests/e2e/main-road.script
data=
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then script=$1; shift; fi
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then data=$1; shift; fi
build=build/release
jobs=${BENCH_JOBS:-$(nproc)}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMOR_TESTS=OFF >/dev/null
ninja -C "$build" -j "$jobs" velmor velmor-save >/dev/null
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
frames=$(sed -n 's/^# frames \([0-9]*\)$/\1/p' "$script")
if [ -z "$frames" ]; then echo "no '# frames N' line in $script" >&2; exit 2; fi
if [ -z "$data" ]; then
  mkdir -p "$tmp/data"
elif [ -d "$data" ]; then
  cp -r "$data" "$tmp/data"
else
  mkdir -p "$tmp/data"
  "$build/velmor-save" build save "$data" "$tmp/data/USER_saveFile.json" >/dev/null
fi

start=$(date +%s.%N)
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$build/velmor" --headless --frames "$frames" --dt 0.02 \
  --size 1280x720 --content content/demo --data-dir "$tmp/data" --script "$script" \
  --frame-times "$tmp/times.txt" "$@" >"$tmp/out" 2>&1
end=$(date +%s.%N)

python3 bench/frame_table.py "$tmp/times.txt" "$start" "$end" --budget 0.8 --p99 4
