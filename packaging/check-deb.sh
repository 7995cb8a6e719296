#!/usr/bin/env bash
# Builds the Debian package from the build tree and checks its control fields
# and contents, then runs Debian's own checker over it.
# Usage: check-deb.sh CPACK BUILD_DIR OUT_DIR VERSION DPKG_DEB LINTIAN APP_ID
set -uo pipefail

cpack_cmd=$1 build=$2 out=$3 version=$4 dpkg_deb=$5 lintian=$6 app_id=$7
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
# The program and package name, as the build has it (identity.env).
# shellcheck source=/dev/null
source "$build/identity.env"
program=$VALLORN_PROGRAM

rm -rf "$out"
"$cpack_cmd" --config "$build/CPackConfig.cmake" -G DEB -B "$out" || { echo "FAIL: cpack" >&2; exit 1; }

shopt -s nullglob
debs=("$out"/*.deb)
[ "${#debs[@]}" -eq 1 ] || { echo "FAIL: expected one .deb in $out, found ${#debs[@]}" >&2; exit 1; }
deb=${debs[0]}
"$dpkg_deb" --info "$deb"

field() { "$dpkg_deb" --field "$deb" "$1"; }
[ "$(field Package)" = "vallorn-scheme-editor" ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', expected $version"
[ "$(field Section)" = "utils" ] || fail "Section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"

# Qt and the C++ runtime come from dpkg-shlibdeps; the font is named by hand.
# Debian 13 renamed QtCore's package for the 64-bit time_t: libqt6core6t64
# counts as libqt6core6.
depends=$(field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//; s/^libqt6core6t64$/libqt6core6/')
for pkg in fonts-liberation libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 libc6; do
    grep -qx "$pkg" <<<"$depends" || fail "Depends lacks $pkg: $(field Depends)"
done

contents=$("$dpkg_deb" --contents "$deb" | awk '{ print $6 }')
for path in ./usr/bin/"$program" ./usr/bin/vallorn-scheme \
            ./usr/share/applications/"$app_id".desktop \
            ./usr/share/metainfo/"$app_id".metainfo.xml \
            ./usr/share/mime/packages/"$program".xml \
            ./usr/share/doc/"$program"/{copyright,changelog.gz} \
            ./usr/share/man/man1/{"$program",vallorn-scheme}.1.gz \
            ./usr/share/icons/hicolor/{16x16,22x22,24x24,32x32,48x48,64x64,128x128,256x256}{,@2}/apps/"$program".png; do
    grep -qx "$path" <<<"$contents" || fail "package lacks $path"
done
for bin in "$program" vallorn-scheme; do
    mode=$("$dpkg_deb" --contents "$deb" | awk -v p="./usr/bin/$bin" '$6 == p { print $1 }')
    [ "$mode" = "-rwxr-xr-x" ] || fail "$bin has mode '$mode'"
done

# The package's one override is lintian-overrides.in.
"$(dirname "${BASH_SOURCE[0]}")/lintian-clean.sh" "$lintian" "$deb" || fail "lintian finds tags"

[ "$failures" -eq 0 ] || exit 1
echo "package check passed: $deb"
