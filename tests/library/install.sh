#!/usr/bin/env bash
# Installs the library's runtime, development and Python parts from the build
# tree into PREFIX, as its packages lay them out, for the consumers to use.
# Usage: install.sh CMAKE BUILD_DIR PREFIX
set -euo pipefail
cmake_cmd=$1 build=$2 prefix=$3
rm -rf "$prefix"
for component in scheme-runtime scheme-dev scheme-python; do
    "$cmake_cmd" --install "$build" --prefix "$prefix" --component "$component" >/dev/null
done
find "$prefix" -type f -o -type l | sed "s:^$prefix/::" | sort
