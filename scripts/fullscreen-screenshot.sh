#!/usr/bin/env bash
# Writes docs/fullscreen_window.png: the song game in a fullscreen window on a landscape screen.
#   xvfb-run -a -s "-screen 0 1920x1080x24" bash scripts/fullscreen-screenshot.sh [build/tilefall]
# F11 goes through the real window. Xvfb has no window manager, and covering the screen is the
# window manager's part of fullscreen; xdotool plays that part here.
# Painted on the GPU path, as on a desktop with a GPU (TILEFALL_PAINTING=gpu; set it otherwise to
# see another path). Needs xdotool, imagemagick (import) and x11-utils (xdpyinfo):
# scripts/setup-packages.sh --tests (or --screenshots) installs them.
set -euo pipefail
cd "$(dirname "$0")/.."
bin="${1:-build/tilefall}"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
TILEFALL_PAINTING="${TILEFALL_PAINTING:-gpu}" "$bin" --scene 5 --data-dir "$data" ${TILEFALL_CACHE:+--cache-dir "$TILEFALL_CACHE"} >/dev/null 2>&1 &
game=$!
sleep 3
window="$(xdotool search --name '^Tilefall$' | head -1)"
xdotool key F11
sleep 0.5
read -r width height < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')
xdotool windowmove "$window" 0 0 windowsize "$window" "$width" "$height"
sleep 0.7
# GOT IT on the first run's how-to-play panel, three quarters down.
xdotool mousemove "$((width / 2))" "$((height * 3 / 4))" click 1
sleep 2.8
import -window root docs/fullscreen_window.png
kill -TERM "$game"
wait "$game"
