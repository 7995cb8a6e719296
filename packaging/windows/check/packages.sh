#!/usr/bin/env bash
# packages.sh CPACK CPACK_CONFIG STATE: the fixture of the package checks. The
# zip and the installer, made by cpack from the cross build as the dist stage
# makes them, and an older installer to install over: version 0.9.0 of the
# same build, with a file and a plugin that the current one no longer ships.
# STATE/env names the three files (tests/support/fixture-env.sh reads it).
set -euo pipefail
shopt -s inherit_errexit

(($# == 3)) || { echo "usage: $0 CPACK CPACK_CONFIG STATE" >&2; exit 2; }
cpack=$1 config=$2 state=$3
# shellcheck source=/dev/null
source "$VALLORN_DIST_FACTS"
older_version=0.9.0

# cpack_into FOLDER [ARGS...]: one run of cpack, its output kept in FOLDER.log.
cpack_into() {
    local folder=$1
    shift
    "$cpack" --config "$config" -B "$folder" "$@" >"$folder.log" 2>&1 || {
        tail -n 40 "$folder.log" >&2
        echo "cpack failed; its output is in $folder.log" >&2
        exit 1
    }
}

# The one file cpack wrote into FOLDER whose name ends in SUFFIX.
made() {
    local files=("$1"/*"$2")
    [[ ${#files[@]} -eq 1 && -f ${files[0]} ]] || { echo "cpack wrote no one $2 into $1: ${files[*]}" >&2; exit 1; }
    echo "${files[0]}"
}

rm -rf "$state"
mkdir -p "$state"
cpack_into "$state/current"
zip=$(made "$state/current" .zip)
setup=$(made "$state/current" .exe)

extra=$state/older-files
mkdir -p "$extra/imageformats"
echo "only in $older_version" >"$extra/retired.txt"
mapfile -t plugins < <(unzip -Z1 "$zip" "$PACKAGE_FILE_NAME/imageformats/*.dll")
[[ ${#plugins[@]} -gt 0 ]] || { echo "the zip has no image format plugin" >&2; exit 1; }
unzip -p "$zip" "${plugins[0]}" >"$extra/imageformats/qretired.dll"
cpack_into "$state/older" -G NSIS -D "CPACK_PACKAGE_VERSION=$older_version" \
    -D "CPACK_PACKAGE_FILE_NAME=$PACKAGE_NAME-$older_version" -D "CPACK_INSTALLED_DIRECTORIES=$extra;."
older=$(made "$state/older" .exe)

printf 'export DIST_ZIP=%q DIST_SETUP=%q DIST_OLDER_SETUP=%q DIST_OLDER_VERSION=%q\n' \
    "$zip" "$setup" "$older" "$older_version" >"$state/env.partial"
mv "$state/env.partial" "$state/env"
echo "packages: $(basename "$zip"), $(basename "$setup"), and $(basename "$older") to install over"
