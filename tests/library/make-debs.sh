#!/usr/bin/env bash
# Makes the scheme library's Debian packages into OUT, one cpack run per
# config file (library/debian/packages.cmake), as a release makes them: with
# umask 022 (cpack gives the archive members the umask's modes) and every
# time stamp SOURCE_DATE_EPOCH, by default the time of the changelog's latest
# entry, as Debian's own package builds take it.
# Usage: make-debs.sh CPACK CHANGELOG OUT CONFIG...
set -euo pipefail
cpack_cmd=$1 changelog=$2 out=$3
shift 3
umask 022
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l "$changelog" -S Timestamp)}
export SOURCE_DATE_EPOCH
rm -rf "$out"
for config in "$@"; do
    "$cpack_cmd" --config "$config" -B "$out"
done
