#!/usr/bin/env bash
# The Windows developer zip as a tool author takes it: made by cpack, unpacked,
# its DLL exporting the interface alone and loading nothing but Windows' own
# DLLs; a program compiled against its header and import library saves, under
# Wine, the bytes the native tool saves.
# Usage: check-windows-dev.sh CPACK_CONFIG WORK CC OBJDUMP TOOL SCHEME -- EMULATOR...
set -euo pipefail
config=$1 work=$2 cc=$3 objdump=$4 tool=$5 scheme=$6
shift 7
emulator=("$@")
rm -rf "$work"
mkdir -p "$work"
cpack --config "$config" -B "$work/cpack" >/dev/null
zips=("$work"/cpack/vallorn-scheme-dev-*-windows-x86_64.zip)
if [ "${#zips[@]}" -ne 1 ] || [ ! -f "${zips[0]}" ]; then
    echo "FAIL: not one developer zip in $work/cpack"
    exit 1
fi
(cd "$work" && unzip -q "${zips[0]}")
root=$(echo "$work"/vallorn-scheme-dev-*-windows-x86_64)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
for file in bin/vallorn-scheme.dll lib/libvallorn-scheme.dll.a lib/vallorn-scheme.def include/vallorn/scheme.h \
            LICENSE.txt lib/pkgconfig/vallorn-scheme.pc lib/cmake/VallornScheme/VallornSchemeConfig.cmake; do
    [ -f "$root/$file" ] || fail "the zip lacks $file"
done

dll="$root/bin/vallorn-scheme.dll"
exports=$("$objdump" -p "$dll" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk '/^[[:space:]]*\[ *[0-9]+\]/ { print $NF }')
others=$(grep -v '^vallorn_scheme_' <<<"$exports" || true)
[ -z "$others" ] || fail "the DLL exports more than the interface: $others"
declared=$(grep -o 'vallorn_scheme_[a-z_]*(' "$root/include/vallorn/scheme.h" | tr -d '(' | sort -u)
[ "$declared" = "$(sort <<<"$exports")" ] || fail "the DLL's exports are not the header's functions"
imports=$("$objdump" -p "$dll" | awk '/DLL Name:/ { print $3 }')
grep -qvix 'kernel32.dll\|msvcrt.dll' <<<"$imports" && fail "the DLL loads more than Windows' own: $imports"

"$cc" -std=c11 -Wall -Wextra -Werror -I"$root/include" -o "$work/windows-smoke.exe" \
    "$(dirname "${BASH_SOURCE[0]}")/windows-smoke.c" -L"$root/lib" -lvallorn-scheme
cp "$dll" "$work/"
cp "$scheme" "$work/expected.wsc"
"$tool" set "$work/expected.wsc" TurnTime=45 >/dev/null
"${emulator[@]}" "$work/windows-smoke.exe" "$scheme" "$work/saved.wsc" TurnTime 45
cmp "$work/saved.wsc" "$work/expected.wsc" || fail "the program saved otherwise than the native tool"
[ "$failures" -eq 0 ] || exit 1
echo "developer zip: $(basename "${zips[0]}"), $(wc -l <<<"$exports") exports"
