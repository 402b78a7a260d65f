#!/usr/bin/env bash
# `cpack -G DEB` builds the package, which holds the game where a Debian system looks for it, with
# dependencies found from the binaries' libraries, and whose stripped binary still runs.
# usage: debian_package_test.sh BUILD_DIR APP_ID VERSION
set -euo pipefail
build=$1 app_id=$2 version=$3
fail() { echo "FAIL: $*"; exit 1; }
for tool in cpack dpkg-deb dpkg-shlibdeps file; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (dpkg-dev, file)"; exit 77; }
done

tmp=$(mktemp -d /tmp/tilefall-deb.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
# -B keeps the staging folder and the package out of the build tree.
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp" >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; fail "cpack -G DEB"; }
debs=("$tmp"/*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made ${#debs[@]} packages"
deb=${debs[0]}
echo "built $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB)"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tilefall ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
depends=$(field Depends)
for dep in libsdl2-2.0-0 libfluidsynth3 libsqlite3-0 timgm6mb-soundfont fonts-dejavu-core; do
    [[ "$depends" == *"$dep"* ]] || fail "Depends lacks $dep: $depends"
done

dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$tmp/files.txt"
for f in /usr/bin/tilefall /usr/bin/tilefall-server /usr/bin/tilefall-verify /usr/share/tilefall/content/songs.tsv \
         /usr/share/tilefall/content/instruments.tsv "/usr/share/applications/$app_id.desktop" \
         "/usr/share/metainfo/$app_id.metainfo.xml" /usr/share/icons/hicolor/16x16/apps/tilefall.png \
         /usr/share/icons/hicolor/48x48/apps/tilefall.png /usr/share/icons/hicolor/256x256/apps/tilefall.png \
         /usr/lib/systemd/system/tilefall-server.service; do
    grep -qxF "$f" "$tmp/files.txt" || fail "the package lacks $f"
done
stray=$(grep -v -e '^/usr/bin/\?$' -e '^/usr/bin/tilefall' -e '^/usr/share/' -e '^/usr/\?$' -e '^/$' \
             -e '^/usr/lib/\?$' -e '^/usr/lib/systemd/\?$' -e '^/usr/lib/systemd/system/\?$' \
             -e '^/usr/lib/systemd/system/tilefall-server.service$' "$tmp/files.txt" || true)
[ -z "$stray" ] || fail "the package holds files outside bin/, share/ and the service's unit: $stray"
grep -qxF 'ExecStart=/usr/bin/tilefall-server --store sqlite:%S/tilefall-server/tilefall-server.sqlite $TILEFALL_SERVER_OPTIONS' \
    <(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/lib/systemd/system/tilefall-server.service) \
    || fail "the packaged unit does not start /usr/bin/tilefall-server"

dpkg-deb -x "$deb" "$tmp/root"
out=$(env -i PATH=/usr/bin:/bin "$tmp/root/usr/bin/tilefall" --version) || fail "the packaged tilefall does not run"
[ "$out" = "tilefall $version" ] || fail "the packaged tilefall says '$out'"
help=$(env -i PATH=/usr/bin:/bin "$tmp/root/usr/bin/tilefall-verify" --help) || fail "the packaged tilefall-verify --help failed"
[[ "$help" == "usage: tilefall-verify --store "* ]] || fail "the packaged tilefall-verify --help says '$help'"
echo "PASS: $(wc -l <"$tmp/files.txt") entries; Depends: $depends"
