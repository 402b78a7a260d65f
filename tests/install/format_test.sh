#!/usr/bin/env bash
# Every C++ file of src/ and tests/ is as the project's .clang-format writes it. On a failure it
# names the files; `clang-format -i FILE` puts one right.
set -euo pipefail
cd "$1"
command -v clang-format >/dev/null || { echo "clang-format is missing (scripts/setup-packages.sh --tests)"; exit 1; }
mapfile -t files < <(find src tests -name '*.cpp' -o -name '*.h' | sort)
drift=()
for f in "${files[@]}"; do
  clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || drift+=("$f")
done
if [ ${#drift[@]} -gt 0 ]; then
  echo "not formatted with .clang-format (${#drift[@]} of ${#files[@]} files):"
  printf '  %s\n' "${drift[@]}"
  exit 1
fi
echo "${#files[@]} files formatted"
