#!/usr/bin/env bash
# fixture.sh start KIND STATE [ARGS...] | fixture.sh stop KIND STATE
#
# What the tests need running around them, started by a CTest setup test and
# stopped by its cleanup test (see vallorn_add_fixture in tests/CMakeLists.txt):
#
#   xvfb [SCREEN]      a headless X server on a display of its own, its screen
#                      SCREEN (WxHxDEPTH, 1024x768x24 unless given)
#   atspi XSTATE       a session bus with the accessibility bus on it, on the
#                      display of the xvfb fixture in XSTATE
#   weston             a headless Wayland compositor
#   wine BUILD XSTATE  one Wine session for the Windows build in BUILD, on the
#                      display of the xvfb fixture in XSTATE
#   webkit XSTATE      WebKitWebDriver on a free port of 127.0.0.1, starting
#                      WebKit's MiniBrowser on the display of the xvfb fixture
#                      in XSTATE, with a window manager there
#
# STATE is a folder of the build tree. Once the fixture runs, STATE/env holds
# the shell lines that put a test in reach of it (DISPLAY, the bus address,
# WAYLAND_DISPLAY, the WebDriver address); tests/support/fixture-env.sh reads
# them. STATE/pids lists
# what was started, as "PID NAME", so that stop ends those processes and no
# others. The logs stay in STATE.
#
# Whatever is started here keeps no descriptor of the setup test's: CTest
# counts a test as running until its output pipe closes.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=wait.sh
source "$here/wait.sh"
# shellcheck source=processes.sh
source "$here/processes.sh"

usage() {
    echo "usage: $0 start KIND STATE [ARGS...] | $0 stop KIND STATE" >&2
    exit 2
}
(($# >= 3)) || usage
action=$1 kind=$2 state=$3
shift 3

need() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "$tool is missing; scripts/test.sh installs it" >&2; exit 1; }
    done
}

# The env file appears whole, or not at all.
write_env() {
    cat >"$state/env.partial"
    mv "$state/env.partial" "$state/env"
}

# fail MESSAGE [LOG...]: ends what this start began and prints the logs.
fail() {
    echo "$kind fixture: $1" >&2
    shift
    local log
    for log in "$@"; do
        if [[ -s $log ]]; then
            echo "--- $log:" >&2
            tail -n 40 "$log" >&2
        fi
    done
    stop
    exit 1
}

start_xvfb() {
    (($# <= 1)) || usage
    local screen=${1:-1024x768x24}
    need Xvfb xdpyinfo
    unset DISPLAY
    mkfifo "$state/displayfd"
    # -displayfd lets Xvfb take the first free display itself, so that
    # fixtures can run side by side.
    Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "$screen" \
        3>"$state/displayfd" </dev/null >"$state/xvfb.log" 2>&1 &
    track $! Xvfb
    local display
    display=$(read_ready "$state/displayfd")
    [[ $display =~ ^[0-9]+$ ]] || fail "Xvfb took no display within 30 s" "$state/xvfb.log"
    DISPLAY=:$display xdpyinfo >/dev/null 2>&1 || fail "Xvfb on :$display does not answer" "$state/xvfb.log"
    write_env <<EOF
export DISPLAY=:$display
export VALLORN_XVFB_LOG=$state/xvfb.log
EOF
    echo "Xvfb on :$display"
}

atspi_up() {
    running_as "$launcher_pid" at-spi-bus-launcher || fail "at-spi-bus-launcher ended" "$state/atspi.log"
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1
}

# A session bus of the fixture's own with the accessibility bus on it, so that
# the editor and the reader meet there and nowhere else. The registry starts
# on the accessibility bus when first asked.
start_atspi() {
    (($# == 1)) || usage
    local launcher=/usr/libexec/at-spi-bus-launcher
    [[ -x $launcher ]] || { echo "$launcher is missing; scripts/test.sh installs it" >&2; exit 1; }
    need dbus-daemon dbus-send
    [[ -f $1/env ]] || fail "no display: the xvfb fixture in $1 is not running"
    # shellcheck disable=SC1091
    source "$1/env"
    # Nothing of the developer's session: settings, bus, runtime folder. The
    # sockets live under /tmp, whose path is short enough for any build tree.
    unset DBUS_SESSION_BUS_ADDRESS XAUTHORITY SESSION_MANAGER
    export HOME=$state/home XDG_CONFIG_HOME=$state/home/.config
    XDG_RUNTIME_DIR=$(mktemp -d "${TMPDIR:-/tmp}/vallorn-a11y.XXXXXXXXXX")
    export XDG_RUNTIME_DIR
    echo "$XDG_RUNTIME_DIR" >"$state/runtime"
    mkdir -p "$XDG_CONFIG_HOME"
    mkfifo "$state/busfd"
    dbus-daemon --session --nofork --address="unix:path=$XDG_RUNTIME_DIR/bus" \
        --print-address=3 3>"$state/busfd" </dev/null >"$state/bus.log" 2>&1 &
    track $! dbus-daemon
    local address
    address=$(read_ready "$state/busfd")
    [[ -n $address ]] || fail "the session bus did not start within 30 s" "$state/bus.log"
    export DBUS_SESSION_BUS_ADDRESS=$address
    "$launcher" --launch-immediately </dev/null >"$state/atspi.log" 2>&1 &
    launcher_pid=$!
    # The accessibility bus it starts ends first, so that the launcher sees it
    # end and reaps it (a launcher killed first leaves it to a parent that may
    # never reap).
    track $! at-spi-bus-launcher children-first
    wait_until 20 "the accessibility bus" atspi_up || fail "no accessibility bus" "$state/atspi.log"
    # The editor speaks on it whether or not a desktop setting asks for it.
    write_env <<EOF
export DBUS_SESSION_BUS_ADDRESS='$address'
export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
EOF
    echo "session bus $address with the accessibility bus on $DISPLAY"
}

weston_up() {
    running_as "$weston_pid" weston || fail "weston ended before it listened" "$state/weston.log"
    [[ -S $XDG_RUNTIME_DIR/vallorn-wayland ]]
}

# A compositor with no screen and no input: nothing of the developer's session
# leaks in.
start_weston() {
    need weston
    unset DISPLAY WAYLAND_DISPLAY WAYLAND_SOCKET
    XDG_RUNTIME_DIR=$(mktemp -d "${TMPDIR:-/tmp}/vallorn-weston.XXXXXXXXXX")
    export XDG_RUNTIME_DIR
    echo "$XDG_RUNTIME_DIR" >"$state/runtime"
    weston --backend=headless-backend.so --socket=vallorn-wayland --idle-time=0 --no-config \
        --log="$state/weston.log" </dev/null >/dev/null 2>&1 &
    weston_pid=$!
    track $! weston
    # The socket appears once the compositor listens; on a busy 2-core machine
    # that can take a few seconds.
    wait_until 30 "weston to listen" weston_up || fail "weston did not listen" "$state/weston.log"
    write_env <<EOF
export XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR WAYLAND_DISPLAY=vallorn-wayland QT_QPA_PLATFORM=wayland
unset DISPLAY WAYLAND_SOCKET
EOF
    echo "weston on $XDG_RUNTIME_DIR/vallorn-wayland"
}

# One Wine session for a whole ctest run, its server and services started here
# with no output to hold. Otherwise the test whose start happened to launch
# them lends them its output pipe, and ctest counts that test as running until
# the last of the others has ended and the server has quit, and every test after a quiet moment boots the
# services again. The services take the display of the Xvfb fixture, which
# every Wine test then shares: Wine's desktop belongs to the session.
start_wine() {
    (($# == 2)) || usage
    local build=$1
    [[ -f $2/env ]] || fail "no display: the xvfb fixture in $2 is not running"
    # shellcheck disable=SC1091
    source "$2/env"
    unset VALLORN_FIXTURES
    echo "$build" >"$state/build"
    local run=$here/../../scripts/wine-run.sh log=$state/wine.log
    {
        "$run" "$build" cmd /c exit # makes the prefix
        WINEPREFIX=$build/wine wineserver --kill 2>/dev/null || true # a server without our settings
        WINEPREFIX=$build/wine wineserver --wait
        WINEPREFIX=$build/wine wineserver --persistent
        "$run" "$build" cmd /c exit
    } </dev/null >"$log" 2>&1 || fail "the Wine session did not start" "$log"
    write_env <<EOF
# The Wine session of $build/wine runs on $DISPLAY.
EOF
    echo "Wine session in $build/wine on $DISPLAY"
}

# owns_port PID PORT: PID has a socket listening on PORT of 127.0.0.1, so an
# answer there is its own and not another program's.
owns_port() {
    local hex inode
    hex=$(printf '%04X' "$2")
    while read -r inode; do
        [[ -n $(find "/proc/$1/fd" -lname "socket:\\[$inode\\]" 2>/dev/null) ]] && return 0
    done < <(awk -v p=":$hex" '$4 == "0A" && substr($2, length($2) - 4) == p { print $10 }' /proc/net/tcp /proc/net/tcp6 2>/dev/null)
    return 1
}

# True once the driver started last listens on $port and answers there; true
# too once it has ended (the port was taken), which the caller tells apart.
webkit_settled() {
    running_as "$driver_pid" WebKitWebDriver || return 0
    owns_port "$driver_pid" "$port" && curl -sf "http://127.0.0.1:$port/status" 2>/dev/null | grep -q '"ready":true'
}

openbox_up() {
    running_as "$wm_pid" openbox || fail "openbox ended" "$state/openbox.log"
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id #'
}

# The WebKit tests' driver. It takes a port but cannot pick a free one, and
# ends at once when the one given is taken: so it tries random high ports.
# It runs one session at a time: its tests take turns (RESOURCE_LOCK).
# Without a window manager no window has the focus, and a page whose window
# has none shows no focus marks (:focus-visible).
start_webkit() {
    (($# == 1)) || usage
    need WebKitWebDriver curl openbox xprop
    local browser
    browser=$(compgen -G '/usr/lib/*/webkit2gtk-4.1/MiniBrowser' | head -n 1) || true
    [[ -x $browser ]] || { echo "WebKit's MiniBrowser is missing; scripts/web.sh installs it" >&2; exit 1; }
    [[ -f $1/env ]] || fail "no display: the xvfb fixture in $1 is not running"
    # shellcheck disable=SC1091
    source "$1/env"
    openbox --sm-disable </dev/null >"$state/openbox.log" 2>&1 &
    wm_pid=$!
    track $! openbox
    wait_until 20 "openbox" openbox_up || fail "openbox did not start" "$state/openbox.log"
    local try
    for try in 1 2 3 4 5 6 7 8; do
        port=$((49152 + RANDOM % 16000))
        # A test that ended without closing its session (killed at its
        # timeout) would otherwise keep the next from starting one.
        WebKitWebDriver --port="$port" --replace-on-new-session </dev/null >>"$state/webdriver.log" 2>&1 &
        driver_pid=$!
        # The MiniBrowser of such a session ends first.
        track $! WebKitWebDriver children-first
        wait_until 30 "WebKitWebDriver on port $port" webkit_settled || fail "WebKitWebDriver did not answer" "$state/webdriver.log"
        if running_as "$driver_pid" WebKitWebDriver; then
            write_env <<EOF
export VALLORN_WEBKIT_DRIVER=http://127.0.0.1:$port VALLORN_MINIBROWSER=$browser
EOF
            echo "WebKitWebDriver on 127.0.0.1:$port, its browsers on $DISPLAY"
            return
        fi
    done
    fail "WebKitWebDriver found no free port in $try tries" "$state/webdriver.log"
}

stop() {
    set +e
    rm -f "$state/env"
    if [[ $kind == wine && -f $state/build ]]; then
        WINEPREFIX=$(cat "$state/build")/wine wineserver --kill 2>/dev/null
        rm -f "$state/build"
    fi
    end_tracked
    if [[ -f $state/runtime ]]; then
        rm -rf "$(cat "$state/runtime")"
        rm -f "$state/runtime"
    fi
    set -e
}

case $kind in
xvfb | atspi | weston | wine | webkit) ;;
*) usage ;;
esac

case $action in
start)
    # What an interrupted run left behind goes first.
    [[ -d $state ]] && stop
    rm -rf "$state"
    mkdir -p "$state"
    "start_$kind" "$@"
    ;;
stop)
    [[ -d $state ]] && stop
    ;;
*) usage ;;
esac
