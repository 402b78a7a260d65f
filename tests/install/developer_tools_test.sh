#!/usr/bin/env bash
# The tester's tools (the main menu's balance button) are in a build only when asked for: a plain
# configure, as run-game.sh, the install and the package make, leaves them out; scripts/test.sh's
# -DTILEFALL_DEVELOPER_TOOLS=ON puts them in. The game reads the choice from the generated
# build_options.h alone (the main menu test checks the button follows it).
# usage: developer_tools_test.sh SOURCE_DIR
set -euo pipefail
src=$(realpath "$1")
fail() { echo "FAIL: $*"; exit 1; }
tmp=$(mktemp -d /tmp/tilefall-devtools.XXXXXX)
trap 'rm -rf "$tmp"' EXIT

# case: extra arguments | the value build_options.h must hold
cases=(
    "|false"
    "-DCMAKE_BUILD_TYPE=Release|false"
    "-DTILEFALL_DEVELOPER_TOOLS=ON|true"
)
n=0
for case in "${cases[@]}"; do
    IFS='|' read -r extra want <<<"$case"
    n=$((n + 1))
    dir=$tmp/build$n
    # shellcheck disable=SC2086
    cmake -S "$src" -B "$dir" -DTILEFALL_TESTS=OFF $extra >"$tmp/out$n.log" 2>&1 ||
        { cat "$tmp/out$n.log"; fail "configure '${extra:-default}'"; }
    grep -qF "kDeveloperTools = $want;" "$dir/generated/build_options.h" ||
        fail "configure '${extra:-default}': build_options.h says $(grep kDeveloperTools "$dir/generated/build_options.h")"
    echo "ok: '${extra:-default}' developer tools $want"
done
echo "PASS: $n configures"
