#!/usr/bin/env bash
# The service's systemd unit, installed into a fresh prefix, passes `systemd-analyze verify`
# (which also finds the binary it starts) and keeps the hardening an operator expects of it.
# usage: server_unit_test.sh BUILD_DIR
set -euo pipefail
build=$1
fail() { echo "FAIL: $*"; exit 1; }
command -v systemd-analyze >/dev/null || { echo "SKIP: systemd-analyze is not installed (systemd)"; exit 77; }

tmp=$(mktemp -d /tmp/tilefall-unit.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
cmake --install "$build" --prefix "$tmp/prefix" >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log"; fail "cmake --install"; }
unit="$tmp/prefix/lib/systemd/system/tilefall-server.service"
[ -f "$unit" ] || fail "cmake --install put no unit at lib/systemd/system"
grep -qxF "ExecStart=$tmp/prefix/bin/tilefall-server --store sqlite:%S/tilefall-server/tilefall-server.sqlite \$TILEFALL_SERVER_OPTIONS" "$unit" \
    || fail "the unit does not start the installed binary: $(grep ExecStart "$unit")"
for setting in DynamicUser=yes StateDirectory=tilefall-server ProtectSystem=strict NoNewPrivileges=yes \
               ProtectHome=yes PrivateTmp=yes PrivateDevices=yes CapabilityBoundingSet= RestrictSUIDSGID=yes; do
    grep -qxF "$setting" "$unit" || fail "the unit lacks $setting"
done

# verify reads the unit as systemd would load it: a misspelt setting or a missing binary fails.
SYSTEMD_LOG_LEVEL=warning systemd-analyze verify "$unit" >"$tmp/verify.log" 2>&1 || { cat "$tmp/verify.log"; fail "systemd-analyze verify"; }
if grep -v -e 'network-online.target' -e '^$' "$tmp/verify.log" | grep -q .; then
    cat "$tmp/verify.log"; fail "systemd-analyze verify has complaints"
fi
# systemd's own exposure score, 0 (locked down) to 10 (not at all): "OK" is below 4.
if systemd-analyze security --help 2>/dev/null | grep -q -- --offline; then
    score=$(systemd-analyze security --offline=yes --no-pager "$unit" 2>/dev/null | awk '/Overall exposure level/ {for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+\.[0-9]+$/) print $i}')
    [ -n "$score" ] || fail "systemd-analyze security gave no score"
    awk -v s="$score" 'BEGIN { exit !(s < 4.0) }' || fail "exposure $score is 4 or more"
    echo "exposure: $score"
fi
echo "PASS: $(basename "$unit") verified"
