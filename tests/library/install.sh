#!/usr/bin/env bash
# Lays out the library's runtime, development and Python parts for the
# consumers to use: from the build tree into PREFIX, as the packages lay
# them out, or from the Debian packages themselves, unpacked into ROOT as
# dpkg would install them (the prefix is then ROOT/usr).
# Usage: install.sh cmake CMAKE BUILD_DIR PREFIX
#        install.sh debs ROOT DEB...
set -euo pipefail
mode=$1
shift
case $mode in
cmake)
    cmake_cmd=$1 build=$2 dest=$3
    rm -rf "$dest"
    for component in scheme-runtime scheme-dev scheme-python; do
        "$cmake_cmd" --install "$build" --prefix "$dest" --component "$component" >/dev/null
    done
    ;;
debs)
    dest=$1
    shift
    [ "$#" -gt 0 ] || { echo "install.sh: no packages" >&2; exit 1; }
    rm -rf "$dest"
    mkdir -p "$dest"
    for deb in "$@"; do
        dpkg-deb -x "$deb" "$dest"
    done
    ;;
*)
    echo "install.sh: the mode is cmake or debs, not '$mode'" >&2
    exit 2
    ;;
esac
find "$dest" -type f -o -type l | sed "s:^$dest/::" | sort
