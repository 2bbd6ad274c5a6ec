#!/usr/bin/env bash
# Builds and runs every test: installs what is missing, builds with
# AddressSanitizer and UndefinedBehaviorSanitizer, runs ctest.
#   ./test.sh            all tests
#   ./test.sh -R Regex   only tests whose names match (ctest's -R)
#   ./test.sh --fuzz     also build the fuzz targets (clang) and run each for
#                        FUZZ_SECONDS seconds (30 by default)
set -euo pipefail
cd "$(dirname "$0")"
fuzz=0
args=()
for a in "$@"; do
  if [ "$a" = "--fuzz" ]; then fuzz=1; else args+=("$a"); fi
done
./scripts/install-deps.sh
jobs=$(nproc)
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMOR_SANITIZE=ON
cmake --build build/test -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
ctest --test-dir build/test --output-on-failure -j "$jobs" "${args[@]}"
if [ "$fuzz" = 1 ]; then
  scripts/fuzz.sh "${FUZZ_SECONDS:-30}"
fi
