#!/usr/bin/env bash
# Installs what the game needs, builds it and opens the game window (or, with no display, runs
# the headless autoplay demo). Extra arguments go to the game, e.g. --headless --autoplay.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-packages.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# The game and the leaderboard service; the test suite and the screenshot tests are
# scripts/test.sh's to build.
cmake --build build --target tilefall tilefall-server -j"$(nproc)"
exec ./build/tilefall "$@"
