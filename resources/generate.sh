#!/usr/bin/env bash
# Redraws everything in pictures/ and icons/: builds the generator in a
# throwaway build folder and runs it on this folder.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$(mktemp -d "${TMPDIR:-/tmp}/vallorn-pictures.XXXXXX")"
trap 'rm -rf "$build"' EXIT

cmake -S "$here/generator" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --parallel
QT_QPA_PLATFORM=offscreen "$build/vallorn_picture_generator" "$here"
