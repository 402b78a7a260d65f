#!/usr/bin/env bash
# Installs what the game needs, builds it and opens the game window (or, with no display, runs
# the headless autoplay demo). Extra arguments go to the game, e.g. --headless --autoplay.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-packages.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target tilefall -j"$(nproc)"
exec ./build/tilefall "$@"
