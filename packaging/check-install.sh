#!/usr/bin/env bash
# Installs the build tree into a scratch prefix and checks what a desktop
# needs to find, show and start the editor.
# Usage: check-install.sh CMAKE BUILD_DIR PREFIX VERSION DESKTOP_FILE_VALIDATE APPSTREAMCLI APP_ID
set -uo pipefail

cmake_cmd=$1 build=$2 prefix=$3 version=$4 dfv=$5 ascli=$6 app_id=$7
sizes=(16 22 24 32 48 64 128 256)
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
# The program and package name, as the build has it (identity.env).
# shellcheck source=/dev/null
source "$build/identity.env"
program=$VALLORN_PROGRAM

rm -rf "$prefix"
"$cmake_cmd" --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install" >&2; exit 1; }

desktop="$prefix/share/applications/$app_id.desktop"
for bin in "$prefix/bin/$program" "$prefix/bin/vallorn-scheme"; do
    if [ ! -f "$bin" ] || [ ! -x "$bin" ]; then fail "no executable $bin"; fi
done
[ -f "$desktop" ] || { fail "no $desktop"; exit 1; }

entry() { sed -n "s/^$1=//p" "$desktop"; }
exec_line=$(entry Exec)
# The editor ignores its arguments: a field code would promise files it never opens.
[ "$exec_line" = "$program" ] || fail "Exec is '$exec_line', expected the bare program name"
[ "$(entry Terminal)" = "false" ] || fail "Terminal is not false"
[ "$(entry Type)" = "Application" ] || fail "Type is not Application"
icon=$(entry Icon)
[ "$icon" = "$program" ] || fail "Icon is '$icon'"
[ "$(entry MimeType)" = "application/x-vallorn-scheme;" ] || fail "MimeType is '$(entry MimeType)'"
"$dfv" "$desktop" || fail "desktop-file-validate rejects the installed desktop file"

# Big-endian 32-bit integer at a byte offset.
be32() { od -An -tu1 -j "$2" -N4 "$1" | awk '{ print (($1 * 256 + $2) * 256 + $3) * 256 + $4 }'; }
# Each size at 1x and, in the "@2" folder, drawn at twice as many pixels.
for size in "${sizes[@]}"; do
    for scale in 1 2; do
        dir=${size}x${size}
        ((scale == 1)) || dir+="@$scale"
        png="$prefix/share/icons/hicolor/$dir/apps/$icon.png"
        if [ ! -f "$png" ]; then
            fail "no icon $png"
            continue
        fi
        [ "$(od -An -tx1 -N8 "$png" | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "$png is not a PNG"
        w=$(be32 "$png" 16) h=$(be32 "$png" 20) px=$((size * scale))
        if [ "$w" != "$px" ] || [ "$h" != "$px" ]; then
            fail "$png is ${w}x${h}, expected ${px}x${px}"
        fi
    done
done

shopt -s nullglob
metainfos=("$prefix"/share/metainfo/*.metainfo.xml)
if [ "${#metainfos[@]}" -ne 1 ]; then
    fail "expected one metainfo file, found ${#metainfos[@]}"
else
    metainfo=${metainfos[0]}
    id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo")
    [ "$(basename "$metainfo")" = "$id.metainfo.xml" ] || fail "metainfo file name does not match its id '$id'"
    [ "$id" = "$app_id" ] || fail "AppStream id is '$id', expected $app_id"
    [ "$id" = "$(tr '[:upper:]' '[:lower:]' <<<"$id")" ] || fail "AppStream id '$id' is not lower case"
    launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
    [ "$launchable" = "$(basename "$desktop")" ] || fail "metainfo launches '$launchable'"
    grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo has no release $version"
    "$ascli" validate-tree --no-net "$prefix" || fail "appstreamcli validate-tree rejects the installed tree"
fi

# The version is written by hand in the changelog, the manual pages and the
# metainfo (above); each must follow the project's.
changelog="$prefix/share/doc/$program/changelog.gz"
first=$(gzip -dc "$changelog" 2>/dev/null | head -n 1)
[[ $first == "$program ($version) "* ]] || fail "the changelog's newest entry is '$first', expected version $version"
for page in "$program" vallorn-scheme; do
    th=$(gzip -dc "$prefix/share/man/man1/$page.1.gz" 2>/dev/null | grep -m 1 '^\.TH')
    [[ $th == *"\"$page $version\""* ]] || fail "$page.1 says '$th', expected \"$page $version\""
done
[ "$("$prefix/bin/vallorn-scheme" --version)" = "vallorn-scheme $version" ] ||
    fail "vallorn-scheme --version says '$("$prefix/bin/vallorn-scheme" --version)'"

# Anything else installed (a library, headers, a test) does not belong in the package.
expected=$( {
    echo "bin/$program"
    echo "bin/vallorn-scheme"
    echo "share/applications/$app_id.desktop"
    echo "share/mime/packages/$program.xml"
    echo "share/doc/$program/copyright"
    echo "share/doc/$program/changelog.gz"
    echo "share/lintian/overrides/$program"
    echo "share/man/man1/$program.1.gz"
    echo "share/man/man1/vallorn-scheme.1.gz"
    [ -n "${metainfo:-}" ] && echo "share/metainfo/$(basename "$metainfo")"
    for size in "${sizes[@]}"; do
        echo "share/icons/hicolor/${size}x${size}/apps/$program.png"
        echo "share/icons/hicolor/${size}x${size}/mimetypes/application-x-vallorn-scheme.png"
        echo "share/icons/hicolor/${size}x${size}@2/apps/$program.png"
        echo "share/icons/hicolor/${size}x${size}@2/mimetypes/application-x-vallorn-scheme.png"
    done
} | sort)
actual=$(cd "$prefix" && find . -type f -o -type l | sed 's:^\./::' | sort)
if [ "$expected" != "$actual" ]; then
    fail "installed files differ from the expected list:"
    diff <(echo "$expected") <(echo "$actual") >&2
fi

[ "$failures" -eq 0 ] || exit 1
echo "install check passed: $prefix"
