#!/usr/bin/env bash
# A machine that has never had googletest still configures the game and the server (the README's
# first command builds them), and leaves the test binaries out; asking for the tests there
# (TILEFALL_TESTS=ON, as scripts/test.sh does) stops the configure and names what is missing.
# CMAKE_DISABLE_FIND_PACKAGE_GTest hides an installed googletest from find_package, config file
# and FindGTest alike, so the check runs on a machine that has it.
# usage: configure_without_googletest_test.sh SOURCE_DIR
set -euo pipefail
src=$(realpath "$1")
fail() { echo "FAIL: $*"; exit 1; }
tmp=$(mktemp -d /tmp/tilefall-nogtest.XXXXXX)
trap 'rm -rf "$tmp"' EXIT

# case: extra arguments | configure must succeed | text the configure output must hold
cases=(
    "|yes|googletest not found: building the game without its tests"
    "-DTILEFALL_TESTS=OFF|yes|"
    "-DTILEFALL_TESTS=ON|no|GTest"
)
# The configures run side by side (each is mostly waiting on CMake's checks); their results are read after.
n=0
for case in "${cases[@]}"; do
    IFS='|' read -r extra succeeds says <<<"$case"
    n=$((n + 1))
    # shellcheck disable=SC2086
    (if cmake -S "$src" -B "$tmp/build$n" -G "Unix Makefiles" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON $extra \
         >"$tmp/out$n.log" 2>&1; then echo yes; else echo no; fi) >"$tmp/configured$n" &
done
wait
n=0
for case in "${cases[@]}"; do
    IFS='|' read -r extra succeeds says <<<"$case"
    n=$((n + 1))
    dir=$tmp/build$n
    configured=$(cat "$tmp/configured$n")
    [ "$configured" = "$succeeds" ] || { cat "$tmp/out$n.log"; fail "configure '${extra:-default}': succeeded=$configured"; }
    if [ -n "$says" ] && ! grep -qF "$says" "$tmp/out$n.log"; then
        cat "$tmp/out$n.log"
        fail "configure '${extra:-default}' does not say '$says'"
    fi
    if [ "$configured" = yes ]; then
        targets=$(cmake --build "$dir" --target help)
        for t in tilefall tilefall-server tilefall-verify; do
            grep -qE "^\.\.\. $t\$" <<<"$targets" || fail "configure '${extra:-default}' has no $t target"
        done
        if grep -qE '^\.\.\. tilefall(_service)?_tests$' <<<"$targets"; then
            fail "configure '${extra:-default}' has test binaries with googletest hidden"
        fi
    fi
    echo "ok: '${extra:-default}' configured=$configured"
done
echo "PASS: $n configures"
