#!/usr/bin/env bash
# Builds every fuzz target with clang (libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer) in build/fuzz, then runs each for a while on
# its seeds. A finding stops the run with the input saved under
# build/fuzz/artifacts/.
#   scripts/fuzz.sh [SECONDS]    seconds per target, 30 by default (CI runs
#                                each for a few seconds, so that none rots)
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build
seconds=${1:-30}
jobs=${FUZZ_JOBS:-$(nproc)}

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
if ! cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
  -DVELMOR_FUZZ=ON -DVELMOR_SANITIZE=ON -DVELMOR_TESTS=OFF >build/fuzz-configure.log 2>&1; then
  cat build/fuzz-configure.log
  echo "fuzz: the fuzz build cannot be configured"
  exit 1
fi
targets=$(ninja -C build/fuzz -t targets all | sed -n 's/^\(fuzz_[A-Za-z0-9_]*\): .*/\1/p' | sort -u)
if [ -z "$targets" ]; then
  echo "fuzz: no fuzz targets"
  exit 0
fi
# shellcheck disable=SC2086
ninja -C build/fuzz -j "$jobs" $targets

mkdir -p build/fuzz/artifacts
for t in $targets; do
  corpus=build/fuzz/corpus/$t
  mkdir -p "$corpus"
  seeds=()
  [ -d "tools/fuzz/seeds/$t" ] && seeds=("tools/fuzz/seeds/$t")
  echo "fuzz: $t for ${seconds}s"
  # A single allocation over 256 MiB counts as a finding: no input of ours
  # needs one.
  log=build/fuzz/$t.log
  status=0
  "build/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=256 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix=build/fuzz/artifacts/ \
    "$corpus" "${seeds[@]}" >"$log" 2>&1 || status=$?
  grep -E "DONE|stat::number_of_executed_units" "$log" || true
  if [ "$status" -ne 0 ]; then
    grep -E "^==|SUMMARY|Test unit written|ERROR" "$log" | head -20 || true
    echo "fuzz: $t found a fault (log $log, input under build/fuzz/artifacts/)"
    exit 1
  fi
done
echo "fuzz: no findings"
