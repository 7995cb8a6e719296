# shellcheck shell=bash
# Shared by the end-to-end scripts; sourced, not run.
# A script calls e2e_begin with its arguments (editor binary, close-request
# sender, folder for screenshots), then e2e_start_editor_window, then drives it.
# Every wait polls with a deadline; a failure prints what the X server shows.
# The display, and the accessibility bus for the one test that reads it, are
# ctest fixtures (tests/support/fixture.sh); run by hand, a script starts its own.

set -euo pipefail
E2E_SUPPORT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../support" && pwd)
# shellcheck source=../support/wait.sh
source "$E2E_SUPPORT/wait.sh"
# shellcheck source=../support/fixture-env.sh
source "$E2E_SUPPORT/fixture-env.sh"
# The windows and input; the files, settings and schemes.
# shellcheck source=lib-windows.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib-windows.sh"
# shellcheck source=lib-files.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib-files.sh"

E2E_NAME=$(basename "$0" .sh)
E2E_WAIT=20 # seconds any single wait may take
# CTest ends a test that overruns its TIMEOUT (120 s) with SIGKILL, which no trap
# sees: the editor and the temporary folder would be left behind. So give up first.
E2E_BUDGET=90
# Wine: E2E_WINE_RUN names scripts/wine-run.sh and E2E_WINE_BUILD the build
# folder whose Wine prefix the editor runs in. Paths typed and remembered are
# then Windows ones, and the remembered one lives in the registry.
E2E_WINE_RUN=${E2E_WINE_RUN:-}
E2E_WINE_BUILD=${E2E_WINE_BUILD:-}
if [[ -n $E2E_WINE_RUN ]]; then
    E2E_WAIT=60
    E2E_BUDGET=240
fi
E2E_GIVE_UP_MS=
E2E_TMP=
E2E_OWN_FIXTURES=() # the kinds of those started here, run by hand
E2E_EDITOR_PID=
E2E_WM_PID=
E2E_X_UP=
E2E_FOUND=
E2E_SHOT_NO=0

e2e_log() {
    printf '[%s %s] %s\n' "$(date +%T.%3N)" "$E2E_NAME" "$*" >&2
}

e2e_begin() {
    if (($# != 3)); then
        echo "usage: $0 EDITOR SEND_CLOSE ARTIFACT_DIR" >&2
        exit 2
    fi
    E2E_EDITOR=$1
    E2E_SEND_CLOSE=$2
    E2E_ARTIFACTS=$3
    e2e_window_facts
    E2E_GIVE_UP_MS=$(($(wait_now_ms) + E2E_BUDGET * 1000))
    local tool
    for tool in xdotool xwininfo xprop; do
        command -v "$tool" >/dev/null || {
            echo "$tool is missing; scripts/test.sh installs it" >&2
            exit 1
        }
    done
    [[ -x $E2E_EDITOR ]] || { echo "no editor binary at $E2E_EDITOR" >&2; exit 1; }
    [[ -x $E2E_SEND_CLOSE ]] || { echo "no close-request sender at $E2E_SEND_CLOSE" >&2; exit 1; }

    rm -rf "$E2E_ARTIFACTS"
    mkdir -p "$E2E_ARTIFACTS"
    E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/vallorn-e2e.XXXXXXXXXX")
    trap e2e_cleanup EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM

    # Nothing from the developer's desktop may leak in: settings, session bus, display.
    export HOME=$E2E_TMP/home
    export XDG_CONFIG_HOME=$HOME/.config
    export XDG_RUNTIME_DIR=$E2E_TMP/runtime
    export QT_QPA_PLATFORM=xcb
    unset DBUS_SESSION_BUS_ADDRESS XAUTHORITY SESSION_MANAGER DISPLAY WAYLAND_DISPLAY
    mkdir -p "$XDG_CONFIG_HOME" "$E2E_TMP/work"
    mkdir -m 700 "$XDG_RUNTIME_DIR"

    e2e_use_display
    # A Wine prefix of the run's own, as HOME is: nothing remembered. Wine's
    # own file dialog can crash on opening in a prefix another run has used.
    if [[ -n $E2E_WINE_RUN ]]; then
        E2E_WINE_BUILD=$E2E_TMP/wine-build
    fi
}

e2e_cleanup() {
    local status=$?
    set +e
    if [[ -n $E2E_EDITOR_PID ]]; then
        kill -KILL "$E2E_EDITOR_PID" 2>/dev/null
        wait "$E2E_EDITOR_PID" 2>/dev/null
    fi
    if [[ -n $E2E_WM_PID ]]; then
        kill -TERM "$E2E_WM_PID" 2>/dev/null
        wait "$E2E_WM_PID" 2>/dev/null
    fi
    if [[ -n $E2E_WINE_RUN && -d $E2E_WINE_BUILD/wine ]]; then
        WINEPREFIX=$E2E_WINE_BUILD/wine wineserver -k 2>/dev/null
    fi
    # The bus before the display it is on.
    local i
    for ((i = ${#E2E_OWN_FIXTURES[@]} - 1; i >= 0; i--)); do
        bash "$E2E_SUPPORT/fixture.sh" stop "${E2E_OWN_FIXTURES[i]}" "$E2E_TMP/fixtures/${E2E_OWN_FIXTURES[i]}"
    done
    # Qt warnings do not fail a test, but they belong in the log.
    if ((status == 0)) && [[ -s $E2E_TMP/editor.log ]]; then
        echo "--- editor output:" >&2
        cat "$E2E_TMP/editor.log" >&2
    fi
    [[ -n $E2E_TMP ]] && rm -rf "$E2E_TMP"
    exit "$status"
}

# e2e_within SECONDS WHAT COMMAND...: runs COMMAND until it succeeds; false
# when SECONDS pass first. COMMAND runs in this shell, so it may set globals.
# Fails the test when the whole test's budget runs out first.
e2e_within() {
    local limit=$1 what=$2
    shift 2
    local left=$((E2E_GIVE_UP_MS - $(wait_now_ms)))
    if ((limit * 1000 <= left)); then
        wait_until -q "$limit" "$what" "$@"
        return
    fi
    ((left > 0)) || left=0
    wait_until -q "$((left / 1000)).$(printf '%03d' $((left % 1000)))" "$what" "$@" ||
        e2e_fail "the test took over ${E2E_BUDGET}s, still waiting for $what"
}

# e2e_until SECONDS WHAT COMMAND...: as e2e_within, but fails the test when
# SECONDS pass first.
e2e_until() {
    e2e_within "$@" || e2e_fail "waited ${1}s for $2"
}

e2e_fail() {
    set +e
    e2e_log "FAILED: $*"
    if [[ -n $E2E_X_UP ]]; then
        echo "--- windows (id, map state, position and client size, name):" >&2
        local id
        for id in $(xdotool search --name . 2>/dev/null); do
            printf '  %s %s %s "%s"\n' "$id" \
                "$(xwininfo -id "$id" 2>/dev/null | sed -n 's/.*Map State: //p')" \
                "$(xwininfo -id "$id" 2>/dev/null | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
                    /Width:/{w=$NF} /Height:/{h=$NF} END{print x","y" "w"x"h}')" \
                "$(xdotool getwindowname "$id" 2>/dev/null)" >&2
        done
        echo "--- keyboard focus: $(xdotool getwindowfocus -f 2>/dev/null)" >&2
        e2e_shot failure
    fi
    if [[ -n $E2E_TMP ]]; then
        echo "--- editor output:" >&2
        cat "$E2E_TMP/editor.log" >&2 2>/dev/null
        if [[ -s ${VALLORN_XVFB_LOG:-} ]]; then
            echo "--- Xvfb output:" >&2
            cat "$VALLORN_XVFB_LOG" >&2
        fi
        echo "--- files in the test folder:" >&2
        (cd "$E2E_TMP" && find . -path ./runtime -prune -o -type f -printf '  %p %s bytes\n') >&2
        local settings=$XDG_CONFIG_HOME/${VALLORN_SETTINGS_APPLICATION:-}.conf
        if [[ -f $settings ]]; then
            echo "--- ${settings##*/}:" >&2
            cat "$settings" >&2
        fi
    fi
    exit 1
}

# Screenshots are a help for people, never a condition: without ImageMagick there are none.
e2e_shot() {
    command -v import >/dev/null || return 0
    E2E_SHOT_NO=$((E2E_SHOT_NO + 1))
    local file
    file=$E2E_ARTIFACTS/$(printf '%02d' "$E2E_SHOT_NO")-$1.png
    if import -window root "$file" 2>/dev/null; then
        e2e_log "screenshot: $file"
    fi
}

# e2e_own_fixture KIND [ARGS...]: run by hand, without ctest, the script
# starts a fixture itself, in its temporary folder, and stops it at the end.
e2e_own_fixture() {
    local kind=$1 state=$E2E_TMP/fixtures/$1
    shift
    bash "$E2E_SUPPORT/fixture.sh" start "$kind" "$state" "$@" >&2 || e2e_fail "could not start the $kind fixture"
    E2E_OWN_FIXTURES+=("$kind")
    VALLORN_FIXTURES=$state vallorn_fixture_env
}

# The test's display: ctest's fixture, found through VALLORN_FIXTURES.
e2e_use_display() {
    vallorn_fixture_env || exit 1
    [[ -n ${DISPLAY:-} ]] || e2e_own_fixture xvfb
    E2E_X_UP=1
    e2e_log "on $DISPLAY"
}

# e2e_start_accessibility_bus: a session bus of the test's own with the
# accessibility bus on it, so that the editor and the reader meet there and
# nowhere else; ctest's fixture, or, run by hand, one started here. Call after
# e2e_begin, before e2e_start_editor.
e2e_start_accessibility_bus() {
    if [[ -z ${DBUS_SESSION_BUS_ADDRESS:-} ]]; then
        [[ ${#E2E_OWN_FIXTURES[@]} -gt 0 ]] ||
            e2e_fail "ctest gave this test a display but no accessibility bus (an atspi fixture)"
        e2e_own_fixture atspi "$E2E_TMP/fixtures/xvfb"
    fi
    e2e_log "session bus $DBUS_SESSION_BUS_ADDRESS"
}

e2e_window_manager_up() {
    kill -0 "$E2E_WM_PID" 2>/dev/null || e2e_fail "the window manager ended: $(cat "$E2E_TMP/wm.log")"
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id #'
}

# e2e_start_window_manager COMMAND...: a window manager on the test's display,
# up once it has announced itself on the root window. Call before e2e_start_editor.
e2e_start_window_manager() {
    command -v "$1" >/dev/null || { echo "$1 is missing; scripts/test.sh installs it" >&2; exit 1; }
    "$@" >"$E2E_TMP/wm.log" 2>&1 &
    E2E_WM_PID=$!
    e2e_until "$E2E_WAIT" "the window manager $1" e2e_window_manager_up
    e2e_log "window manager $1 $E2E_WM_PID"
}

e2e_start_editor() {
    if [[ -n $E2E_WINE_RUN ]]; then
        (cd "$E2E_TMP/work" && exec "$E2E_WINE_RUN" "$E2E_WINE_BUILD" "$E2E_EDITOR") >"$E2E_TMP/editor.log" 2>&1 &
    else
        (cd "$E2E_TMP/work" && exec "$E2E_EDITOR") >"$E2E_TMP/editor.log" 2>&1 &
    fi
    E2E_EDITOR_PID=$!
    e2e_log "editor $E2E_EDITOR_PID"
}

# e2e_window_facts: reads the windows' texts, sizes and click areas
# (VALLORN_MAIN_CAPTION and the like) as the build wrote them from the editor's
# window facts; ctest names the file. Exported, for atspi_reader.py.
e2e_window_facts() {
    [[ -r ${VALLORN_WINDOW_FACTS:-} ]] ||
        { echo "no window facts at '${VALLORN_WINDOW_FACTS:-}'; run this through ctest" >&2; exit 2; }
    set -a
    # shellcheck source=/dev/null
    source "$VALLORN_WINDOW_FACTS"
    set +a
    # The main window's caption, which every script waits for.
    MAIN_TITLE=$VALLORN_MAIN_CAPTION
}

# e2e_start_editor_window: starts the editor and waits for its main window;
# E2E_FOUND holds the window's id.
e2e_start_editor_window() {
    e2e_start_editor
    e2e_wait_window "$MAIN_TITLE"
}

# True while the editor runs; a zombie counts as ended.
e2e_editor_running() {
    local state rest
    read -r _ rest 2>/dev/null <"/proc/$E2E_EDITOR_PID/stat" || return 1
    rest=${rest##*) }
    state=${rest%% *}
    [[ $state != Z ]]
}

e2e_editor_ended() {
    ! e2e_editor_running
}

# Waits for the editor to end and checks how it ended.
e2e_expect_editor_exit() {
    local expected=$1 status=0
    e2e_until "$E2E_WAIT" "the editor to end" e2e_editor_ended
    wait "$E2E_EDITOR_PID" || status=$?
    E2E_EDITOR_PID=
    ((status == expected)) || e2e_fail "the editor ended with status $status, expected $expected"
    e2e_log "editor ended with status $status"
}

e2e_expect_editor_running() {
    e2e_editor_running || e2e_fail "the editor is no longer running: $1"
}
