#!/usr/bin/env bash
# wine-run.sh BUILD_DIR PROGRAM [ARGS...]
# Runs a program of the Windows build under Wine, in a Wine prefix of its own
# inside BUILD_DIR (made on first use), with the folders of the mingw runtime
# DLLs (packaging/windows/mingw-runtime-dlls.txt lists them) and any folders in
# VALLORN_WINE_DLL_PATH (colon-separated) on the DLL search path.
# The build uses it as its cross-compiling emulator, so ctest runs the tests
# through it; a test's fixtures (the display) are found through
# VALLORN_FIXTURES, as tests/support/fixture-env.sh says.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/../tests/support/fixture-env.sh"
vallorn_fixture_env

build="$1"
shift
export WINEPREFIX="$build/wine"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko: nothing here needs them, and Wine would offer to download them.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

dll_dirs=()
while read -r dll; do
    case "$dll" in '' | '#'*) continue ;; esac
    dll_dirs+=("$(dirname "$(realpath "$(x86_64-w64-mingw32-g++-posix -print-file-name="$dll")")")")
done <"$(dirname "${BASH_SOURCE[0]}")/../packaging/windows/mingw-runtime-dlls.txt"
IFS=: read -r -a extra <<<"${VALLORN_WINE_DLL_PATH:-}"
winepath=""
for dir in "${extra[@]}" "${dll_dirs[@]}"; do
    [ -n "$dir" ] || continue
    case ";$winepath;" in *";Z:$dir;"*) continue ;; esac
    winepath+="${winepath:+;}Z:$dir"
done
export WINEPATH="$winepath"

# Without address randomisation (scripts/lib/wine.sh says why).
source "$(dirname "${BASH_SOURCE[0]}")/lib/wine.sh"
wine_layout

# ctest starts several tests at once; one of them makes the prefix.
mkdir -p "$build"
if [ ! -f "$WINEPREFIX/.vallorn-ready" ]; then
    (
        flock 9
        if [ ! -f "$WINEPREFIX/.vallorn-ready" ]; then
            "${WINE_LAYOUT[@]}" wineboot --init >/dev/null 2>&1
            wineserver --wait
            touch "$WINEPREFIX/.vallorn-ready"
        fi
    ) 9>"$build/wine.lock"
fi

exec "${WINE_LAYOUT[@]}" wine "$@"
