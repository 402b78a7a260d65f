#!/usr/bin/env bash
# The service's memory under a steady load: one tilefall-server on a SQLite file, C players of
# the fleet test's load (tests/fleet/fleet_load.cpp) sending values and reading their place for
# S seconds, and the server's resident memory (VmRSS) read every 30 s.
#
#   scripts/server-memory-soak.sh [--seconds S] [--clients C] [--build DIR]   (default 1800 s, 32)
#
# Prints one line a sample, then `bench: name=server-memory ... failures=F`: F counts the load's
# failures, and one more if the server is gone before the end.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=1800 clients=32 build=build
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --clients) clients="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    *) echo "usage: $0 [--seconds S] [--clients C] [--build DIR]" >&2; exit 2 ;;
  esac
done
dir="$(mktemp -d "${TMPDIR:-/tmp}/tilefall-soak-XXXXXX")"
server_pid="" load_pid=""
cleanup() {
  for pid in $load_pid $server_pid; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT
port="$("$build/tilefall_fleet_load" --free-ports 1)"
"$build/tilefall-server" --listen "127.0.0.1:$port" --store "sqlite:$dir/board.sqlite" \
  --rate-limit-address 0 --rate-limit-ticket 0 --gold-pace off >"$dir/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 100); do grep -q "listening" "$dir/server.log" 2>/dev/null && break; sleep 0.1; done
if ! grep -q "listening" "$dir/server.log"; then
  cat "$dir/server.log" >&2
  echo "bench: name=server-memory seconds=$seconds clients=$clients failures=1 (the server did not start)"
  exit 1
fi
rss() { awk '/^VmRSS:/ {printf "%.1f", $2 / 1024}' "/proc/$server_pid/status" 2>/dev/null || echo 0; }
"$build/tilefall_fleet_load" --target "127.0.0.1:$port" --seconds "$seconds" --clients "$clients" >"$dir/load.log" 2>&1 &
load_pid=$!
samples=() start=$SECONDS
while kill -0 "$load_pid" 2>/dev/null; do
  now=$(rss)
  samples+=("$now")
  echo "server-memory: t=$((SECONDS - start))s rss_mib=$now"
  for _ in $(seq 30); do kill -0 "$load_pid" 2>/dev/null || break; sleep 1; done
done
status=0
wait "$load_pid" || status=$?
load_pid=""
tail -n 1 "$dir/load.log"
failures="$(tail -n 1 "$dir/load.log" | sed -n 's/.*failures=\([0-9]*\).*/\1/p')"
failures="${failures:-1}"
kill -0 "$server_pid" 2>/dev/null || failures=$((failures + 1))
n=${#samples[@]}
half="${samples[$((n / 2))]:-0}" last="${samples[$((n - 1))]:-0}"
max="$(printf '%s\n' "${samples[@]}" | sort -g | tail -n 1)"
echo "bench: name=server-memory seconds=$seconds clients=$clients rss_first_mib=${samples[0]:-0}" \
     "rss_half_mib=$half rss_last_mib=$last rss_max_mib=$max failures=$failures"
[ "$failures" = 0 ]
