#!/usr/bin/env bash
# The C consumer built against the installed library twice, as tool authors
# build: with pkg-config and with CMake's find_package. Each reads the files
# (the fuzz corpus and the codec's vectors) in one thread and in eight, and
# must print what the native dump program prints.
# Usage: check-c.sh PREFIX WORK DUMP VECTORS CMAKE SOURCE_DIR FILE...
set -euo pipefail
prefix=$1 work=$2 dump=$3 vectors=$4 cmake_cmd=$5 source=$6
shift 6
rm -rf "$work"
mkdir -p "$work"
files=("$@" "$vectors"/*)
libdir=$(dirname "$(find "$prefix" -name 'libvallorn-scheme.so.1' | head -n 1)")
base=https://page.example/editor/

"$dump" --link-base "$base" --catalogue "${files[@]}" >"$work/native.txt"

# pkg-config finds the prefix from the file's own place; gcc comes with g++.
PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --exists --print-errors 'vallorn-scheme >= 1'
# shellcheck disable=SC2046 # pkg-config's words are separate arguments
gcc -std=c11 -Wall -Wextra -Werror -o "$work/consumer-pkgconfig" "$source/consumer.c" \
    $(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs vallorn-scheme) -pthread
"$cmake_cmd" -S "$source/cmake-consumer" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCONSUMER_SOURCE="$source/consumer.c" -DCMAKE_C_FLAGS="-Wall -Wextra -Werror" --log-level=WARNING >/dev/null
"$cmake_cmd" --build "$work/cmake" >/dev/null

failures=0
for consumer in "$work/consumer-pkgconfig" "$work/cmake/consumer"; do
    # The library as an installed one is found: here by the loader's path.
    if ! readelf -d "$consumer" | grep -q 'NEEDED.*\[libvallorn-scheme.so.1\]'; then
        echo "FAIL: $consumer does not load libvallorn-scheme.so.1"
        failures=$((failures + 1))
    fi
    for threads in 1 8; do
        out="$work/$(basename "$consumer")-$threads.txt"
        if ! LD_LIBRARY_PATH="$libdir" "$consumer" --threads "$threads" --link-base "$base" --catalogue \
            "${files[@]}" >"$out" || ! cmp -s "$out" "$work/native.txt"; then
            echo "FAIL: $consumer with $threads threads:"
            diff "$work/native.txt" "$out" | head -n 20
            failures=$((failures + 1))
        fi
    done
done
[ "$failures" -eq 0 ] || exit 1
echo "C consumers: ${#files[@]} files, $(wc -l <"$work/native.txt") lines as the native program's, 1 and 8 threads"
