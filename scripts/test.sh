#!/usr/bin/env bash
# Installs what the build and the tests need, builds the project, and runs the whole suite twice:
# once as built for players, once with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-packages.sh --tests
jobs="$(nproc)"
run_suite() {
  local dir="$1"; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTILEFALL_TESTS=ON -DTILEFALL_DEVELOPER_TOOLS=ON "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  # The window test needs a display; a virtual one serves where there is none.
  if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 1080x1920x24" ctest --test-dir "$dir" --output-on-failure -j"$jobs"
  else
    ctest --test-dir "$dir" --output-on-failure -j"$jobs"
  fi
}
run_suite build
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_suite build-sanitize -DTILEFALL_SANITIZE=ON
