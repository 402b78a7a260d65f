#!/usr/bin/env bash
# Installs the Debian 12 packages Tilefall builds and runs with. Run as root or with sudo.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
packages=(build-essential cmake pkg-config libsdl2-dev libsdl2-ttf-dev libfluidsynth-dev
          timgm6mb-soundfont libsqlite3-dev zlib1g-dev fonts-dejavu-core
          libcpp-httplib-dev nlohmann-json3-dev libhiredis-dev libssl-dev libbrotli-dev
          libsmf-dev libqrencode-dev)
if [ "${1:-}" = "--tests" ]; then packages+=(googletest libgtest-dev xvfb xauth redis-server redis-tools openssl
                                             abcmidi midicsv appstream desktop-file-utils); fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
