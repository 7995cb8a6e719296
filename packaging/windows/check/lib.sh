# shellcheck shell=bash
# shellcheck disable=SC2034 # the paths and facts are read by the checks that source this
# Shared by the Windows package checks (CMakeLists.txt beside this); sourced,
# not run. A check calls dist_begin with its folder for screenshots; it then
# has the facts the packages carry as this build has them (VERSION, PRODUCT,
# PUBLISHER from identity.env; the file and program names from
# dist-facts.env), the editor's caption (CAPTION), and its fixtures: the
# display, the Wine prefix (WINEPREFIX) and the packages (DIST_ZIP,
# DIST_SETUP, DIST_OLDER_SETUP, DIST_OLDER_VERSION).
# Waits are for a window, a file or a process, each with a deadline.

set -euo pipefail
shopt -s inherit_errexit
DIST_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
# The window lookups of the end-to-end scripts, with wait.sh and fixture-env.sh.
# shellcheck source=../../../tests/e2e/lib.sh
source "$DIST_ROOT/tests/e2e/lib.sh"
# shellcheck source=../../../scripts/lib/wine.sh
source "$DIST_ROOT/scripts/lib/wine.sh"

DIST_WAIT=120 # seconds a window or a program may take under Wine
DIST_ARTIFACTS=
DIST_LOOK=

dist_begin() {
    if (($# != 1)); then
        echo "usage: $0 ARTIFACT_DIR" >&2
        exit 2
    fi
    DIST_ARTIFACTS=$1
    [[ -r ${VALLORN_DIST_FACTS:-} ]] ||
        { echo "no package facts at '${VALLORN_DIST_FACTS:-}'; run this through ctest" >&2; exit 2; }
    # shellcheck source=/dev/null
    source "$VALLORN_DIST_FACTS"
    # shellcheck source=/dev/null
    source "$IDENTITY"
    VERSION=$VALLORN_VERSION PRODUCT=$VALLORN_PRODUCT_NAME PUBLISHER=$VALLORN_PUBLISHER
    # shellcheck source=/dev/null
    source "$WINDOW_FACTS"
    CAPTION=$VALLORN_MAIN_CAPTION
    vallorn_fixture_env || exit 2
    [[ -n ${DISPLAY:-} && -n ${WINEPREFIX:-} && -n ${DIST_ZIP:-} ]] ||
        { echo "the display, the Wine prefix or the packages are missing; run this through ctest" >&2; exit 2; }
    rm -rf "$DIST_ARTIFACTS"
    mkdir -p "$DIST_ARTIFACTS"
    trap dist_stop_programs EXIT
    e2e_log "on $DISPLAY, in $WINEPREFIX"
}

dist_fail() {
    e2e_log "FAILED: $*"
    import -window root "$DIST_ARTIFACTS/failure.png" 2>/dev/null || true
    exit 1
}

# wine with the check's prefix, started from C:, as a user would. The locale
# is UTF-8 whatever the caller's, so that non-ASCII paths reach Windows whole.
dist_wine() {
    (cd "$WINEPREFIX/drive_c" && LC_ALL=C.UTF-8 fixed_layout wine "$@")
}

# A Windows path of the prefix as a Linux one.
dist_unix_path() {
    dist_wine winepath -u "$1" | tr -d '\r'
}

# Ends every program in the prefix, and waits until they have.
dist_stop_programs() {
    wineserver -k 2>/dev/null || true
    wineserver --wait 2>/dev/null || true
    wait 2>/dev/null || true
}

# dist_wait_window TITLE: waits until a window TITLE is on the screen (mapped);
# E2E_FOUND holds the ids of those that are. Not only while the program
# started runs: start.exe hands a shortcut's program over and ends.
dist_some_visible() {
    e2e_find_visible "$1"
    [[ -n $E2E_FOUND ]]
}
dist_wait_window() {
    wait_until "$DIST_WAIT" "window \"$1\" to show" dist_some_visible "$1"
}

# True once window ID shows more than the one or two colours of a window not
# yet painted (black, or the root window's weave) and the same pixels as at
# the last look: it has drawn itself and settled.
dist_drawn() {
    local look=$DIST_ARTIFACTS/.look.ppm colours sum
    import -window "$1" "$look" 2>/dev/null || return 1
    colours=$(identify -format '%k' "$look" 2>/dev/null) || return 1
    sum=$(md5sum <"$look")
    [[ $sum == "$DIST_LOOK" ]] && ((colours > 2)) && return 0
    DIST_LOOK=$sum
    return 1
}

# dist_shot ID NAME: once window ID has drawn itself, the screen as NAME.png.
dist_shot() {
    DIST_LOOK=
    wait_until 30 "window $1 to draw itself" dist_drawn "$1" || dist_fail "window $1 drew nothing"
    rm -f "$DIST_ARTIFACTS/.look.ppm"
    import -window root "$DIST_ARTIFACTS/$2.png"
}

# dist_start_editor SHOT COMMAND...: starts the editor (dist_wine COMMAND...),
# waits for its window and keeps a screenshot as SHOT.png. The editor goes on
# running.
dist_start_editor() {
    local shot=$1
    shift
    # An editor of an earlier step must not count for this one.
    e2e_none_visible "$CAPTION" || dist_fail "a window \"$CAPTION\" is open before the editor starts"
    dist_wine "$@" >/dev/null 2>&1 &
    dist_wait_window "$CAPTION" || return 1
    dist_shot "${E2E_FOUND%% *}" "$shot"
    e2e_log "the editor showed \"$CAPTION\" (screenshot $DIST_ARTIFACTS/$shot.png)"
}

# One registry value (REG_SZ text or REG_DWORD as 0x...), or fails.
dist_reg_value() {
    dist_wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
        sed -n "s/^    $2    REG_[A-Z_]*    //p" | grep .
}

# Where the installer puts the programs and the shortcut, as Windows and as
# Linux paths: LOCATION, INSTALLED, LINK, SHORTCUT; and the uninstall key, KEY.
dist_install_paths() {
    local localappdata appdata
    localappdata=$(dist_wine cmd /c echo %LOCALAPPDATA% | tr -d '\r')
    appdata=$(dist_wine cmd /c echo %APPDATA% | tr -d '\r')
    LOCATION="$localappdata\\Programs\\$PRODUCT"
    INSTALLED=$(dist_unix_path "$LOCATION")
    LINK="$appdata\\Microsoft\\Windows\\Start Menu\\Programs\\$PRODUCT.lnk"
    SHORTCUT=$(dist_unix_path "$LINK")
    KEY="HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$REGISTRY_KEY"
}

# dist_run_setup SETUP [ARGS...]: the installer, copied to C: and run from
# there, as a user runs one downloaded.
dist_run_setup() {
    local setup=$1
    shift
    cp "$setup" "$WINEPREFIX/drive_c/"
    dist_wine "C:\\$(basename "$setup")" "$@"
}
