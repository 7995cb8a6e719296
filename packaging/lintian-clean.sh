#!/usr/bin/env bash
# Debian's checker over packages, the way every package here is held to it:
# errors, warnings and pedantic tags all count; exits 1 when any is left (a
# package's overrides are honoured, and lintian says when one stops matching).
# Usage: lintian-clean.sh LINTIAN DEB...
set -uo pipefail
lintian=$1
shift
err=$(mktemp)
trap 'rm -f "$err"' EXIT
tags=$("$lintian" --pedantic --fail-on error,warning,pedantic --tag-display-limit 0 "$@" 2>"$err")
status=$?
grep -v 'running with root privileges' "$err" >&2
if [ "$status" -ne 0 ] || [ -n "$tags" ]; then
    echo "lintian reports (exit $status):" >&2
    echo "$tags" >&2
    exit 1
fi
echo "lintian --pedantic: no tags"
