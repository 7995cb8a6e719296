#!/usr/bin/env bash
# prefix.sh start STATE | prefix.sh stop STATE: the fixture of the package
# checks that holds their Wine prefix, STATE/wine. It has no drive for the
# Linux file system, so that the programs can find nothing of the build
# machine: every DLL and plugin must come from beside them. It is made on the
# display that VALLORN_FIXTURES leads to; STATE/env puts a check in it.
set -euo pipefail
shopt -s inherit_errexit

(($# == 2)) || { echo "usage: $0 start|stop STATE" >&2; exit 2; }
action=$1 state=$2
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
# shellcheck source=../../../tests/support/fixture-env.sh
source "$root/tests/support/fixture-env.sh"
# shellcheck source=../../../scripts/lib/wine.sh
source "$root/scripts/lib/wine.sh"

unset WINEPATH
# No Mono or Gecko, and no menu entries on the Linux desktop for the
# installer's shortcut.
export WINEPREFIX=$state/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="

# Ends what runs in the prefix, and waits until it has.
stop() {
    [[ -d $WINEPREFIX ]] || return 0
    wineserver -k 2>/dev/null || true
    wineserver --wait 2>/dev/null || true
}

case $action in
start)
    vallorn_fixture_env
    stop
    rm -rf "$state"
    mkdir -p "$state"
    fixed_layout wineboot --init </dev/null >"$state/wineboot.log" 2>&1 ||
        { cat "$state/wineboot.log" >&2; echo "wineboot could not make $WINEPREFIX" >&2; exit 1; }
    wineserver --wait
    rm -f "$WINEPREFIX/dosdevices/z:"
    [[ ! -e $WINEPREFIX/dosdevices/z: ]] || { echo "the Wine prefix still has a Z: drive" >&2; exit 1; }
    printf 'export WINEPREFIX=%q WINEDEBUG=-all WINEDLLOVERRIDES=%q\nunset WINEPATH\n' \
        "$WINEPREFIX" "$WINEDLLOVERRIDES" >"$state/env.partial"
    mv "$state/env.partial" "$state/env"
    echo "Wine prefix $WINEPREFIX, with no drive for the Linux file system"
    ;;
stop)
    rm -f "$state/env"
    stop
    ;;
*)
    echo "usage: $0 start|stop STATE" >&2
    exit 2
    ;;
esac
