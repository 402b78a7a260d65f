#!/usr/bin/env bash
# Compiles one #include with exactly the include folders a room's files compile with, and checks
# the answer: "refused" means the compiler could not find that header, "allowed" that the include
# compiles. A refusal for any other reason (another header missing, a syntax error) fails.
# usage: include_probe.sh COMPILER "DIR;DIR;..." HEADER refused|allowed
set -uo pipefail
compiler="$1" dirs="$2" header="$3" expect="$4"
flags=()
IFS=';' read -ra list <<<"$dirs"
for d in "${list[@]}"; do [ -n "$d" ] && flags+=("-I$d"); done
out="$(printf '#include "%s"\n' "$header" | "$compiler" -std=c++20 -fsyntax-only -x c++ "${flags[@]}" - 2>&1)"
status=$?
case "$expect" in
  refused)
    if [ $status -ne 0 ] && grep -qF "$header: No such file or directory" <<<"$out"; then exit 0; fi
    echo "expected \"$header\" to be out of reach, got (status $status):"; echo "$out" | head -20; exit 1 ;;
  allowed)
    if [ $status -eq 0 ]; then exit 0; fi
    echo "expected \"$header\" to compile, got:"; echo "$out" | head -20; exit 1 ;;
esac
echo "unknown expectation $expect"; exit 2
