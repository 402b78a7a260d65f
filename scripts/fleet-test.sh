#!/usr/bin/env bash
# The fleet test: a Redis primary with two replicas, three redis-sentinels watching them, three
# tilefall-server processes (redis-sentinel:// store) behind haproxy, all on loopback. C players
# send rising values for S seconds; the Redis primary is killed (SIGKILL) at S/3 and one service
# process at 2S/3. It reports requests answered, errors, the failover time and acknowledged
# updates lost, which must be 0, and checks that the final board equals the acknowledged updates.
#
#   scripts/fleet-test.sh [--seconds S] [--clients C] [--build DIR]   (default 60 s, 16 players)
#
# The last line is the load's `bench: name=fleet ... failures=F`; the exit status is 0 only when
# F is 0. Everything it starts is stopped when it ends, however it ends.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=60 clients=16 build=build
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --clients) clients="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    *) echo "usage: $0 [--seconds S] [--clients C] [--build DIR]" >&2; exit 2 ;;
  esac
done
load="$build/tilefall_fleet_load" server="$build/tilefall-server"
for tool in redis-server redis-sentinel redis-cli haproxy "$load" "$server"; do
  command -v "$tool" >/dev/null || { echo "fleet-test: $tool is missing (scripts/setup-packages.sh --tests)" >&2; exit 1; }
done

dir="$(mktemp -d "${TMPDIR:-/tmp}/tilefall-fleet-XXXXXX")"
pids=()
# Started in the background and disowned: their ends (two of them killed on purpose) are ours to
# report, not the shell's.
started() { pids+=("$1"); disown "$1"; }
stop_all() {
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  done
  rm -rf "$dir"
}
trap stop_all EXIT
mapfile -t port < <("$load" --free-ports 10)
redis_port=("${port[0]}" "${port[1]}" "${port[2]}")
sentinel_port=("${port[3]}" "${port[4]}" "${port[5]}")
service_port=("${port[6]}" "${port[7]}" "${port[8]}")
front="${port[9]}"

# Waits up to 30 s for a command to succeed; on a busy machine the nodes take their time.
await() {
  local what="$1"; shift
  for _ in $(seq 300); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "fleet-test: $what did not happen" >&2
  exit 1
}
cli() { redis-cli -h 127.0.0.1 -p "$1" "${@:2}"; }

for i in 0 1 2; do
  mkdir -p "$dir/redis$i"
  extra=()
  [ "$i" -gt 0 ] && extra=(--replicaof 127.0.0.1 "${redis_port[0]}")
  redis-server --port "${redis_port[$i]}" --bind 127.0.0.1 --save "" --appendonly no --dir "$dir/redis$i" \
               --repl-diskless-sync-delay 0 "${extra[@]}" >"$dir/redis$i.log" 2>&1 &
  [ "$i" -eq 0 ] && primary_pid=$!
  started $!
done
await "the replicas' sync" bash -c "[ \"\$(redis-cli -p ${redis_port[0]} info replication | grep -c 'state=online')\" = 2 ]"

# Sentinels mark a node down after 1 s without an answer and fail over with two of three agreeing.
for i in 0 1 2; do
  cat >"$dir/sentinel$i.conf" <<EOF
port ${sentinel_port[$i]}
bind 127.0.0.1
dir $dir
sentinel monitor tilefall 127.0.0.1 ${redis_port[0]} 2
sentinel down-after-milliseconds tilefall 1000
sentinel failover-timeout tilefall 5000
sentinel parallel-syncs tilefall 2
EOF
  redis-sentinel "$dir/sentinel$i.conf" >"$dir/sentinel$i.log" 2>&1 &
  started $!
done
for i in 0 1 2; do
  await "sentinel $i knowing the others and the replicas" bash -c \
    "redis-cli -p ${sentinel_port[$i]} sentinel master tilefall | tr '\n' ' ' | grep -q 'num-slaves 2 .*num-other-sentinels 2 '"
done

store="redis-sentinel://127.0.0.1:${sentinel_port[0]},127.0.0.1:${sentinel_port[1]},127.0.0.1:${sentinel_port[2]}/tilefall"
for i in 0 1 2; do
  # Every player comes through the balancer from 127.0.0.1: the per-address limit would be one
  # bucket for all.
  "$server" --listen "127.0.0.1:${service_port[$i]}" --store "$store" --threads 32 \
            --rate-limit-address 0 --rate-limit-ticket 0 >"$dir/service$i.log" 2>&1 &
  service_pid[$i]=$!
  started $!
done
for i in 0 1 2; do
  await "service $i listening" grep -q "^listening on" "$dir/service$i.log"
done

cat >"$dir/haproxy.cfg" <<EOF
global
  maxconn 512
defaults
  mode http
  timeout connect 1s
  timeout client 30s
  timeout server 10s
  retries 3
  option redispatch
frontend players
  bind 127.0.0.1:$front
  default_backend services
backend services
  balance roundrobin
  option httpchk GET /v1/health
  http-check expect status 200
  default-server check inter 250ms fall 2 rise 2
  server s0 127.0.0.1:${service_port[0]}
  server s1 127.0.0.1:${service_port[1]}
  server s2 127.0.0.1:${service_port[2]}
EOF
haproxy -f "$dir/haproxy.cfg" -db >"$dir/haproxy.log" 2>&1 &
started $!
await "haproxy answering" bash -c "exec 3<>/dev/tcp/127.0.0.1/$front"

set +e
"$load" --target "127.0.0.1:$front" --seconds "$seconds" --clients "$clients" \
        --kill-primary "$primary_pid" --kill-primary-at "$(awk "BEGIN{print $seconds/3}")" \
        --kill-service "${service_pid[1]}" --kill-service-at "$(awk "BEGIN{print 2*$seconds/3}")"
status=$?
set -e
new_primary="$(cli "${sentinel_port[0]}" sentinel get-master-addr-by-name tilefall | tr '\n' ':' | sed 's/:$//')"
echo "fleet: first primary 127.0.0.1:${redis_port[0]}, primary now $new_primary" >&2
exit "$status"
