#!/usr/bin/env bash
# Installs the Debian 12 packages Tilefall builds and runs with. Run as root or with sudo.
#   --tests        also what the test suite needs (googletest, a virtual display, Redis, the
#                  package and desktop-file tools, the formatter) and what scripts/fullscreen-screenshot.sh
#                  drives a real window with
#   --screenshots  only the latter, beside the game's own
#   --list         print the packages chosen, one a line, and install nothing
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
packages=(build-essential cmake pkg-config libsdl2-dev libsdl2-ttf-dev libfluidsynth-dev
          timgm6mb-soundfont libsqlite3-dev zlib1g-dev fonts-dejavu-core
          libcpp-httplib-dev nlohmann-json3-dev libhiredis-dev libssl-dev libbrotli-dev
          libsmf-dev libqrencode-dev libasound2-dev libboost-dev prometheus-cpp-dev libicu-dev
          libx11-dev)
list_only=0
for flag in "$@"; do
    case "$flag" in
        # The package test's cpack reads the binaries with file and finds their libraries with
        # dpkg-shlibdeps (dpkg-dev).
        --tests) packages+=(googletest libgtest-dev xvfb xauth redis-server redis-tools redis-sentinel haproxy openssl
                            abcmidi midicsv appstream desktop-file-utils file dpkg-dev strace chromium systemd
                            xdotool imagemagick x11-utils openbox clang-format) ;;
        --screenshots) packages+=(xvfb xauth xdotool imagemagick x11-utils) ;;
        --list) list_only=1 ;;
        *) echo "setup-packages.sh: unknown flag $flag (--tests, --screenshots, --list)" >&2; exit 2 ;;
    esac
done
if [ "$list_only" = 1 ]; then printf '%s\n' "${packages[@]}" | sort -u; exit 0; fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
