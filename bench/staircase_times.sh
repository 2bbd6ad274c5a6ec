#!/usr/bin/env bash
# Times the staircase's scenes (tests/e2e/staircase-scenes.script) as
# bench/main_road_times.sh times the main road: a Release build, headless,
# every frame drawn by the software renderer at 1280x720, from a saved game
# in the staircase with nothing carried (the demon's meeting, then the bad
# ending). Prints the wall time and, per scene, the median and the 99th
# percentile of its frame times. Extra options go to the runner.
#   bench/staircase_times.sh [--full-redraw]
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/release
jobs=${BENCH_JOBS:-$(nproc)}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMOR_TESTS=OFF >/dev/null
ninja -C "$build" -j "$jobs" velmor velmor-save >/dev/null
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
script=tests/e2e/staircase-scenes.script
frames=$(sed -n 's/^# frames \([0-9]*\)$/\1/p' "$script")
mkdir -p "$tmp/data"
cat > "$tmp/save.json" <<J
{"curLevel": "01_05_cage-escalier", "version": 10,
 "rooms": ["00_01_depart", "01_01_hall", "01_09_remise", "01_05_cage-escalier"], "codex": [],
 "enigmas": ["01_09_remise_E01-S-", "01_09_remise_E02"], "readJournalEntries": [], "cutscenes": ["00_01_depart_intro"],
 "objects": []}
J
"$build/velmor-save" build save "$tmp/save.json" "$tmp/data/USER_saveFile.json" >/dev/null
# Without the taps after frame 4000, as the scenes' test plays it.
awk '!($1 == "frame" && $2 + 0 > 4000)' "$script" > "$tmp/play.script"

start=$(date +%s.%N)
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$build/velmor" --headless --frames "$frames" --dt 0.02 \
  --size 1280x720 --content content/demo --data-dir "$tmp/data" --script "$tmp/play.script" \
  --frame-times "$tmp/times.txt" "$@" >"$tmp/out" 2>&1
end=$(date +%s.%N)

python3 bench/frame_table.py "$tmp/times.txt" "$start" "$end"
