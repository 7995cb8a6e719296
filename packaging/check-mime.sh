#!/usr/bin/env bash
# Installs the build tree into a scratch prefix, builds a MIME database from
# the stock packages plus ours, and asks GIO what a real scheme is. The stock
# database gives *.wsc to another type; ours must win for a real scheme, by
# name and by content alone.
# Usage: check-mime.sh CMAKE BUILD_DIR PREFIX UPDATE_MIME_DATABASE GIO SCHEME
# (SCHEME: the start-up scheme, byte for byte as the editor saves it)
set -uo pipefail

cmake_cmd=$1 build=$2 prefix=$3 update_mime=$4 gio=$5 scheme=$6
type=application/x-vallorn-scheme
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
# The program and package name, as the build has it (identity.env).
# shellcheck source=/dev/null
source "$build/identity.env"
program=$VALLORN_PROGRAM

rm -rf "$prefix"
"$cmake_cmd" --install "$build" --prefix "$prefix/usr" >/dev/null || { echo "FAIL: cmake --install" >&2; exit 1; }
ours="$prefix/usr/share/mime/packages/$program.xml"
[ -f "$ours" ] || { echo "FAIL: no $ours" >&2; exit 1; }

# Two databases side by side: the stock one alone, and the stock one with ours.
stock="$prefix/stock/mime"
both="$prefix/both/mime"
mkdir -p "$stock/packages" "$both/packages"
cp /usr/share/mime/packages/*.xml "$stock/packages/"
cp /usr/share/mime/packages/*.xml "$ours" "$both/packages/"
"$update_mime" "$stock" && "$update_mime" "$both" || { echo "FAIL: update-mime-database" >&2; exit 1; }

work="$prefix/files"
mkdir -p "$work"
cp "$scheme" "$work/castle.wsc" || { echo "FAIL: no scheme at $scheme" >&2; exit 1; }
cp "$work/castle.wsc" "$work/castle.bin"

# What GIO calls a file, with only the given data folder in view.
content_type() {
    env -i PATH="$PATH" HOME="$prefix" XDG_DATA_HOME="$prefix/none" XDG_DATA_DIRS="$1" \
        "$gio" info -a standard::content-type "$2" | sed -n 's/^ *standard::content-type: //p'
}

stock_type=$(content_type "$prefix/stock" "$work/castle.wsc")
[ -n "$stock_type" ] && [ "$stock_type" != "$type" ] ||
    fail "without our type a scheme should be the stock type, got '$stock_type'"
got=$(content_type "$prefix/both" "$work/castle.wsc")
[ "$got" = "$type" ] || fail "castle.wsc is '$got' with our type installed, expected $type"
got=$(content_type "$prefix/both" "$work/castle.bin")
[ "$got" = "$type" ] || fail "a scheme under another name is '$got', expected $type (by its signature)"

# The type's icon name is found among the installed icons.
icon=$(env -i PATH="$PATH" HOME="$prefix" XDG_DATA_HOME="$prefix/none" XDG_DATA_DIRS="$prefix/both" \
    "$gio" info -a standard::icon "$work/castle.wsc" | sed -n 's/^ *standard::icon: *\([^,]*\).*/\1/p')
[ "$icon" = "application-x-vallorn-scheme" ] || fail "the type's icon is '$icon'"
for png in "$prefix"/usr/share/icons/hicolor/*/mimetypes/"$icon.png"; do
    [ -f "$png" ] || fail "no installed icon $icon"
done

[ "$failures" -eq 0 ] || exit 1
echo "MIME check passed: $type"
