#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo pass the freedesktop validators, and name each
# other, the binary and the icon as the install lays them out.
# usage: desktop_files_test.sh BUILD_DIR APP_ID
set -euo pipefail
build=$1 app_id=$2
desktop=$build/packaging/$app_id.desktop
metainfo=$build/packaging/$app_id.metainfo.xml
fail() { echo "FAIL: $*"; exit 1; }

checked=0
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net --explain "$metainfo" || fail "appstreamcli validate $metainfo"
    checked=$((checked + 1))
else
    echo "note: appstreamcli not installed (Debian package appstream): metainfo not validated"
fi
if command -v desktop-file-validate >/dev/null; then
    # Hints are advice; errors and warnings are faults.
    out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
    if [ -n "$out" ]; then echo "$out"; fi
    if grep -q -e "error:" -e "warning:" <<<"$out"; then fail "desktop-file-validate found faults"; fi
    checked=$((checked + 1))
else
    echo "note: desktop-file-validate not installed (Debian package desktop-file-utils): desktop entry not validated"
fi

grep -qx "Exec=tilefall" "$desktop" || fail "$desktop does not start tilefall"
grep -qx "Icon=tilefall" "$desktop" || fail "$desktop does not name the tilefall icon"
grep -q "<id>$app_id</id>" "$metainfo" || fail "$metainfo has another id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "$metainfo does not launch $app_id.desktop"
[ -f "$build/icons/hicolor/256x256/apps/tilefall.png" ] || fail "the icons were not drawn into $build/icons"

if [ "$checked" -eq 0 ]; then echo "SKIP: neither validator is installed"; exit 77; fi
echo "PASS: $checked validator(s)"
