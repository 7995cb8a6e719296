#!/usr/bin/env bash
# Validates AppStream metadata offline and pedantically. appstreamcli passes a
# file that has only info or pedantic findings; here any finding fails.
# Usage: check-appstream.sh APPSTREAMCLI METAINFO
set -uo pipefail
ascli=$1 metainfo=$2
out=$("$ascli" validate --pedantic --no-net --no-color "$metainfo" 2>&1)
status=$?
echo "$out"
[ "$status" -eq 0 ] || exit 1
if grep -Eq '^[EWIP]: ' <<<"$out"; then
    echo "FAIL: appstreamcli has findings" >&2
    exit 1
fi
