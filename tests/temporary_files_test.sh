#!/usr/bin/env bash
# Test processes take nothing away from the temporary folder but what they brought: the pictures of
# the screenshot tests, the stores and the homes of the cases all go when the process ends.
# usage: temporary_files_test.sh TILEFALL_TESTS_BINARY
set -euo pipefail
tests=$1
tmp=$(mktemp -d /tmp/tilefall-tmpdir.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
# Screenshot cases of several topics, in one process as in a plain run of the binary.
filter='SettingsScreenshot.*:DesktopScreenshots.*:SongGameScreenshots.TutorialAndPause:MelodyShareScreenshot.*'
TMPDIR=$tmp "$tests" --gtest_filter="$filter" >"$tmp.log" 2>&1 || { cat "$tmp.log"; rm -f "$tmp.log"; echo "FAIL: the cases failed"; exit 1; }
ran=$(grep -c '^\[       OK \]' "$tmp.log" || true)
rm -f "$tmp.log"
[ "$ran" -ge 4 ] || { echo "FAIL: only $ran cases ran"; exit 1; }
left=$(find "$tmp" -mindepth 1 -maxdepth 1)
[ -z "$left" ] || { echo "FAIL: left in the temporary folder:"; echo "$left"; exit 1; }
echo "PASS: $ran cases left nothing behind"
