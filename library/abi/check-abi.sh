#!/usr/bin/env bash
# The exported interface against its recorded baselines (libabigail):
# - the baseline of this version (libvallorn-scheme-VERSION.abi) must match
#   the built library exactly: a change to what is exported needs a new
#   version, and its baseline, recorded with --record;
# - against each older baseline of the same SONAME, functions and variables
#   may only be added: one removed or changed needs a new SONAME.
# Usage: check-abi.sh [--record] LIBRARY HEADERS BASELINES VERSION
set -uo pipefail
record=0
if [ "${1:-}" = --record ]; then
    record=1
    shift
fi
library=$1 headers=$2 baselines=$3 version=$4
current="$baselines/libvallorn-scheme-$version.abi"

# Only what the header exports, without the places of this machine's files.
dump() {
    abidw --exported-interfaces-only --headers-dir "$headers" --drop-private-types \
        --no-corpus-path --no-comp-dir-path --drop-undefined-syms "$library"
}

if [ "$record" -eq 1 ]; then
    dump >"$current" && echo "recorded $current"
    exit
fi

soname=$(objdump -p "$library" | awk '$1 == "SONAME" { print $2 }')
failures=0
if [ ! -f "$current" ]; then
    echo "FAIL: no ABI baseline for version $version; record it: $0 --record $library $headers $baselines $version"
    failures=1
elif ! abidiff --headers-dir2 "$headers" "$current" "$library"; then
    echo "FAIL: the exported interface differs from version $version's baseline: a change needs a new version"
    failures=1
fi
for baseline in "$baselines"/libvallorn-scheme-*.abi; do
    [ "$baseline" != "$current" ] || continue
    grep -q "soname='$soname'" "$baseline" || continue
    report=$(abidiff --headers-dir2 "$headers" "$baseline" "$library")
    status=$?
    # Bit 3 (8) of the status is what libabigail is sure breaks callers; a
    # changed return or parameter type is only reported as a change.
    if ((status & 8)) || grep -Eq 'changes summary: ([1-9][0-9]* Removed|[0-9]+ Removed[^,]*, [1-9][0-9]* Changed)' <<<"$report"; then
        echo "$report"
        echo "FAIL: since $(basename "$baseline") an export was removed or changed, and the SONAME is still $soname"
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] || exit 1
echo "ABI of $soname $version as recorded"
