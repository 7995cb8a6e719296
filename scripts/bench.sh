#!/usr/bin/env bash
# Builds a Release tree with the benchmarks, then prints the editor's start-up
# time and memory against a bare Qt window and the latency of the file
# commands. Not part of test.sh: the figures belong to the machine they ran on.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

VALLORN_PACKAGES+=("${VALLORN_BENCH_PACKAGES[@]}")
vallorn_install_packages
build="$VALLORN_ROOT/build/bench" # the bench preset's
vallorn_build bench
# shellcheck source=/dev/null
source "$build/identity.env"

echo "== $(date -u), $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "== Start-up: the editor, and a window with one line of text, against a bare window of the same size"
# The programs run from copies, as an installed program would: a binary the
# linker has just written sits in the page cache in a way that lets the kernel
# map far more of its read-only data at the first touch (measured: about 0.9 MB
# of never-read picture data counted as resident), which no user ever sees.
programs="$(mktemp -d)"
cp "$build/editor/$VALLORN_PROGRAM" "$build/bench/vallorn-text-window" \
    "$build/bench/vallorn-bare-window" "$programs/"
"$build/bench/vallorn-startup-runner" --runs "${VALLORN_BENCH_RUNS:-31}" \
    "$programs/$VALLORN_PROGRAM" "$programs/vallorn-text-window" \
    "$programs/vallorn-bare-window"
rm -rf "$programs"
echo
echo "== File layer and commands (offscreen; the temporary folder is under ${TMPDIR:-/tmp})"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/runtime"
HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" \
    XDG_RUNTIME_DIR="$scratch/runtime" \
    "$build/bench/vallorn-bench-commands" --benchmark_out="$scratch/results" \
    --benchmark_out_format=console
echo
echo "== Medians"
grep '_median' "$scratch/results"
echo
echo "== The save's two ways against the durable-replace floor (medians)"
awk '
    /_median/ { for (i = 2; i <= NF; i++) if ($i ~ /^[0-9.]+$/) { t[$1] = $i; break } }
    END {
        for (k in t) {
            if (k ~ /^BM_DurableReplaceFloor\//) floor = t[k]
            else if (k ~ /^BM_FilesSaveInPlace\//) inplace = t[k]
            else if (k ~ /^BM_FilesSave\//) rename = t[k]
        }
        if (floor == "" || rename == "" || inplace == "") { print "missing figures"; exit 1 }
        printf "rename path %.3f ms = %.2fx the floor (%.3f ms; the aim is at most 1.5x)\n", rename, rename / floor, floor
        printf "in place    %.3f ms = %.2fx the floor\n", inplace, inplace / floor
    }' "$scratch/results"
echo
echo "== vallorn-scheme check over 10,000 files"
"$VALLORN_ROOT/bench/cli/check.sh" "$build/cli/vallorn-scheme" "$VALLORN_ROOT/tests/golden/startup.wsc"
