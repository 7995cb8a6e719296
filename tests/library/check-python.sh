#!/usr/bin/env bash
# The Python consumer importing the installed module, which loads the
# installed library, as a Debian system finds both.
# Usage: check-python.sh PYTHON PREFIX DUMP TOOL VECTORS FILE...
set -euo pipefail
python=$1 prefix=$2 dump=$3 tool=$4 vectors=$5
shift 5
libdir=$(dirname "$(find "$prefix" -name 'libvallorn-scheme.so.1' | head -n 1)")
LD_LIBRARY_PATH="$libdir" PYTHONPATH="$prefix/lib/python3/dist-packages" PYTHONDONTWRITEBYTECODE=1 \
    "$python" "$(dirname "${BASH_SOURCE[0]}")/consumer.py" --dump "$dump" --tool "$tool" --threads 4 \
    "$@" "$vectors"/*
