#!/usr/bin/env bash
# Plays the game on the demo content: installs what is missing, builds, runs.
# Any arguments go to the game, for example: ./run.sh --headless --frames 120
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh >/dev/null
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMOR_TESTS=OFF >/dev/null
cmake --build build/release --target velmor >/dev/null
exec ./build/release/velmor "$@"
