#!/usr/bin/env bash
# Plays an input script twice in a Release build, headless at 1280x720 with
# every frame drawn: once drawing only what changed (the default), once
# drawing every frame whole (--full-redraw), and compares the pictures of
# every STEP-th frame byte for byte. Exits 1 when any differ.
#   bench/redraw_compare.sh SCRIPT [STEP] [DATA-DIR]
# DATA-DIR, when given, is copied as the data folder each run starts from
# (a saved game placed in a room). Both runs are seeded the same
# (VELMOR_SEED, 7 unless set).
set -euo pipefail
cd "$(dirname "$0")/.."
script=$1
step=${2:-25}
data=${3:-}
build=${BUILD:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMOR_TESTS=OFF >/dev/null
ninja -C "$build" -j "${BENCH_JOBS:-$(nproc)}" velmor >/dev/null
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
frames=$(sed -n 's/^# frames \([0-9]*\)$/\1/p' "$script")
export VELMOR_SEED=${VELMOR_SEED:-7}
run() {  # NAME EXTRA-OPTION...
  local name=$1 shots=()
  shift
  mkdir -p "$tmp/$name"
  if [ -n "$data" ]; then cp -r "$data" "$tmp/$name/data"; else mkdir -p "$tmp/$name/data"; fi
  for ((f = step; f <= frames; f += step)); do shots+=(--shot "$f:$tmp/$name/$f.png"); done
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$build/velmor" --headless --frames "$frames" --dt 0.02 \
    --size 1280x720 --content content/demo --data-dir "$tmp/$name/data" --script "$script" \
    --frame-times "$tmp/$name/times.txt" "${shots[@]}" "$@" >"$tmp/$name/out" 2>&1 || true
}
run partial
run whole --full-redraw
same=0 differ=0
for ((f = step; f <= frames; f += step)); do
  if [ ! -f "$tmp/partial/$f.png" ] || [ ! -f "$tmp/whole/$f.png" ]; then continue; fi
  if cmp -s "$tmp/partial/$f.png" "$tmp/whole/$f.png"; then same=$((same + 1)); else
    differ=$((differ + 1))
    echo "frame $f differs"
    if [ -n "${KEEP:-}" ]; then cp "$tmp/partial/$f.png" "$KEEP/$f-partial.png"; cp "$tmp/whole/$f.png" "$KEEP/$f-whole.png"; fi
  fi
done
echo "$same pictures the same, $differ different"
[ "$differ" = 0 ]
