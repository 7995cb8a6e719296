#!/usr/bin/env bash
# The C consumer, built in this tree (the tsan build), in eight threads at
# once: it must print what the native dump program prints; a race reported
# by the sanitizer ends it with a failure.
# Usage: check-threads.sh DUMP CONSUMER VECTORS FILE...
set -euo pipefail
dump=$1 consumer=$2 vectors=$3
shift 3
files=("$@" "$vectors"/*)
base=https://page.example/editor/
native=$(mktemp)
trap 'rm -f "$native"' EXIT
"$dump" --link-base "$base" --catalogue "${files[@]}" >"$native"
"$consumer" --threads 8 --link-base "$base" --catalogue "${files[@]}" | cmp - "$native"
echo "${#files[@]} files in 8 threads, the native program's $(wc -l <"$native") lines"
