#!/usr/bin/env bash
# Installs the build into a fresh prefix and plays a headless demo from it with the source and
# build trees out of reach, to show that the installed game needs nothing of either.
#
# The trees are hidden by mounting empty read-only tmpfs over them inside a private mount
# namespace (unshare): only this test's processes see the empty folders, the real trees are
# never moved or written, and the mounts vanish with the namespace even if the test is killed.
# Moving content/ aside instead would break every other test running at the same time, and lose
# the folder if this one died half way.
#
# usage: installed_game_test.sh BUILD_DIR SOURCE_DIR APP_ID [plain|sanitized]
# A sanitizer build keeps the source paths of its checks in the binary (GCC's UBSan ignores
# -ffile-prefix-map), and is never shipped: there the compiled-in path check is left out.
set -euo pipefail
build=$(realpath "$1") src=$(realpath "$2") app_id=$3 kind=${4:-plain}

if [ "$(id -u)" -ne 0 ] || ! unshare --mount --propagation private true 2>/dev/null; then
    echo "SKIP: hiding the source tree needs root and a private mount namespace (unshare --mount)"
    exit 77
fi

tmp=$(mktemp -d /tmp/tilefall-install.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
case "$tmp/" in "$src/"* | "$build/"*) echo "FAIL: $tmp lies inside the trees it must hide"; exit 1 ;; esac

fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" || { cat "$tmp/install.log"; fail "cmake --install"; }

for f in bin/tilefall bin/tilefall-server bin/tilefall-verify share/tilefall/content/songs.tsv \
         "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml"; do
    [ -f "$prefix/$f" ] || fail "cmake --install did not put $f"
done
# Every icon a PNG of the size its folder names (width and height are bytes 16-23 of the header).
icons=0
for dir in "$prefix"/share/icons/hicolor/*x*/apps; do
    size=${dir%/apps}; size=${size##*/}; n=${size%x*}
    png=$dir/tilefall.png
    [ -f "$png" ] || fail "no icon $png"
    header=$(od -An -tx1 -N24 "$png" | tr -d ' \n')
    [ "${header:0:16}" = "89504e470d0a1a0a" ] || fail "$png is not a PNG"
    w=$((16#${header:32:8})) h=$((16#${header:40:8}))
    [ "$w" = "$n" ] && [ "$h" = "$n" ] || fail "$png is ${w}x${h}, not $size"
    icons=$((icons + 1))
done
for n in 16 32 48 64 128 256; do
    [ -f "$prefix/share/icons/hicolor/${n}x${n}/apps/tilefall.png" ] || fail "no ${n}x${n} icon"
done

for bin in tilefall tilefall-server tilefall-verify; do
    [ "$kind" = sanitized ] && break
    if grep -a -q -F -e "$src" -e "$build" "$prefix/bin/$bin"; then
        grep -a -o -F -e "$src" -e "$build" "$prefix/bin/$bin" | sort | uniq -c
        fail "$bin has a path of the source or build tree compiled in"
    fi
done

mkdir -p "$tmp/cache" "$tmp/data" "$tmp/home"

# Inside the namespace: hide both trees, then run the installed game from a neutral folder with a
# clean environment (no TILEFALL_CONTENT_DIR, XDG folders in the temporary folder).
unshare --mount --propagation private bash -euo pipefail -c '
    src=$1 build=$2 tmp=$3
    mount -t tmpfs -o ro,size=16k tilefall-hidden "$src"
    case "$build/" in "$src/"*) ;; *) mount -t tmpfs -o ro,size=16k tilefall-hidden "$build" ;; esac
    [ ! -e "$src/content/songs.tsv" ] && [ ! -e "$build/content" ] || { echo "FAIL: the trees are still visible"; exit 1; }
    cd "$tmp"
    run() { env -i PATH=/usr/bin:/bin HOME="$tmp/home" XDG_CACHE_HOME="$tmp/cache" XDG_DATA_HOME="$tmp/data" \
                "$tmp/prefix/bin/tilefall" "$@"; }
    run --version >"$tmp/version.txt"
    # The verifier starts from the prefix alone and says how it is run.
    env -i PATH=/usr/bin:/bin "$tmp/prefix/bin/tilefall-verify" --help >"$tmp/verify-help.txt" 2>&1 \
        || { cat "$tmp/verify-help.txt"; echo "FAIL: the installed tilefall-verify --help failed"; exit 1; }
    grep -q "^usage: tilefall-verify --store " "$tmp/verify-help.txt" \
        || { cat "$tmp/verify-help.txt"; echo "FAIL: the installed tilefall-verify --help printed no usage"; exit 1; }
    run --headless --autoplay --seconds 5 >"$tmp/demo.txt" 2>&1 || { cat "$tmp/demo.txt"; echo "FAIL: the demo failed"; exit 1; }
    # The server reads its house adverts from the same content and will not start without them.
    env -i PATH=/usr/bin:/bin "$tmp/prefix/bin/tilefall-server" --listen 127.0.0.1:0 \
        --store "sqlite:$tmp/server.sqlite" >"$tmp/server.txt" 2>&1 &
    server=$!
    for _ in $(seq 50); do
        grep -q "^listening on 127.0.0.1:" "$tmp/server.txt" && break
        kill -0 "$server" 2>/dev/null || break
        sleep 0.1
    done
    listening=$(grep -c "^listening on 127.0.0.1:" "$tmp/server.txt" || true)
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    [ "$listening" = 1 ] || { cat "$tmp/server.txt"; echo "FAIL: the installed tilefall-server did not start"; exit 1; }
' _ "$src" "$build" "$tmp"

version=$(cat "$tmp/version.txt")
[[ "$version" =~ ^tilefall\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version printed '$version'"
summary=$(tail -n 1 "$tmp/demo.txt")
echo "installed game: $version; $summary"
[[ "$summary" =~ ^summary:\ frames=300\ sim_seconds=5\.00\ .*\ hits=([0-9]+)\ misses=([0-9]+)\ score=([0-9]+)\ lives=([0-9]+)\ game_over=0 ]] ||
    fail "unexpected summary line: $summary"
[ "${BASH_REMATCH[1]}" -gt 0 ] && [ "${BASH_REMATCH[3]}" -gt 0 ] || fail "the bot scored nothing: $summary"
# The sounds it rendered went to the XDG cache, and nothing went next to the installed content.
[ -n "$(find "$tmp/cache/tilefall/sounds" -name '*.wav' 2>/dev/null)" ] || fail "no sounds cached under XDG_CACHE_HOME/tilefall"
[ -z "$(find "$tmp/home" -mindepth 1)" ] || fail "the game wrote into HOME despite the XDG folders: $(find "$tmp/home" -mindepth 1)"
[ -z "$(find "$prefix" -newer "$tmp/version.txt" -type f)" ] || fail "the game wrote into its install prefix"
echo "PASS: $icons icons, content from $prefix/share/tilefall/content"
