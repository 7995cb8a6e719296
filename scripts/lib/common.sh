# shellcheck shell=bash
# shellcheck disable=SC2034 # the lists are read by the scripts that source this
# The scripts' common library, sourced, not run: the package lists, their
# install, the configure, build and test of a preset of CMakePresets.json, and
# the stages of the scripts that have them.

VALLORN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
# What building and running the editor needs; run.sh installs only these.
VALLORN_PACKAGES=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev libgl-dev libfontconfig-dev libxcb1-dev
    fonts-liberation
    qt6-wayland
)
# The fuzzers' compiler and runtime; fuzz.sh appends these. The unversioned
# names give each release its default clang (14 on Debian 12, 19 on 13).
VALLORN_FUZZ_PACKAGES=(
    clang libclang-rt-dev
)
# What the test run adds: the test frameworks, the scheme library's ABI
# checker, the headless display and its
# drivers, the accessibility bus and a reader of it, the fuzzers, the packaging
# checks (MIME lookup, the git textconv recipe, and `file` for the .deb's
# library dependencies included), and the tools that
# set ACLs, extended attributes and file flags for the save tests (and newuidmap,
# which gives them other users when not run as root), a headless
# compositor for the Wayland runs, the GTK platform theme for the native
# dialog, and a window manager with an image comparer for the desktop test.
# test.sh appends these.
VALLORN_TEST_PACKAGES=(
    googletest libgtest-dev abigail-tools
    xvfb xdotool x11-utils xauth libx11-dev
    dbus at-spi2-core python3-pyatspi procps
    "${VALLORN_FUZZ_PACKAGES[@]}"
    desktop-file-utils appstream dpkg-dev file lintian shared-mime-info libglib2.0-bin git
    acl attr e2fsprogs uidmap
    weston qt6-gtk-platformtheme
    openbox imagemagick
)
# What shows where two release builds differ, for the reproducible check
# (test.sh appends this). The minimal package is enough: it opens .deb, .tar
# and .zip archives itself and shows a member it has no tool for, as the
# .exe and the DLLs, as a hex dump, which is where the bytes differ; the full
# package would pull in hundreds of megabytes of tools for formats the
# release does not have.
VALLORN_REPRODUCIBLE_PACKAGES=(
    diffoscope-minimal
)
# The Windows build (windows.sh appends these): the cross compiler, the Qt
# host tools and Debian's Qt source it builds against, the GoogleTest source it
# compiles, Wine and a display to run the programs and tests, NSIS for the
# installer (CPack makes the zip itself), and for the package checks unzip, a
# window finder and a screenshot tool.
VALLORN_WINDOWS_PACKAGES=(
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    qt6-base-dev qt6-base-dev-tools dpkg-dev xz-utils perl
    googletest
    wine wine64 xvfb xauth x11-utils xdotool imagemagick
    nsis unzip
)
# The web build (web.sh appends these): Debian's own emscripten, Node to run
# its optimizer and the tests, and the acorn parser the optimizer loads (from
# Debian's Node module folder, which the web preset puts on NODE_PATH), and
# the three engines for the page's tests: Chromium and Firefox ESR, headless,
# and WebKitWebDriver with WebKit's MiniBrowser, which the tests' fixture
# starts on Xvfb under openbox (both among the test packages) and asks with
# curl whether it is up; and ip, which brings up the loopback in the network
# namespace of the Lighthouse test. npm comes along only where this Node lacks it (web.sh
# page): some Node packages bring their own and conflict with Debian's.
# Kept out of the lists above: the Debian 13 chroot's cache is keyed by them.
VALLORN_WEB_PACKAGES=(
    emscripten nodejs node-acorn chromium firefox-esr webkit2gtk-driver curl iproute2
)
# What debian13.sh needs on this machine to make its Debian 13 chroot, in
# which it installs VALLORN_PACKAGES and VALLORN_TEST_PACKAGES.
VALLORN_DEBIAN13_PACKAGES=(
    debootstrap util-linux iproute2
)
# The benchmarks' library and their private X server; bench.sh appends these.
VALLORN_BENCH_PACKAGES=(
    libbenchmark-dev
    xvfb libx11-dev libxdamage-dev
)

vallorn_missing_packages() {
    local pkg missing=()
    for pkg in "${VALLORN_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    echo "${missing[@]}"
}

# vallorn_as_root COMMAND...: runs COMMAND as root, through sudo for a user.
vallorn_as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "$1 needs root, and sudo is not available" >&2
        return 1
    fi
}

# vallorn_apt_get ARGS...: apt-get as root, asking nothing, and waiting for
# another apt that holds the lock rather than failing.
vallorn_apt_get() {
    vallorn_as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 "$@"
}

vallorn_install_packages() {
    local missing
    missing="$(vallorn_missing_packages)"
    [ -z "$missing" ] && return 0
    echo "Installing: $missing"
    # shellcheck disable=SC2086
    vallorn_apt_get update -qq && vallorn_apt_get install -y -qq --no-install-recommends $missing
}

# vallorn_hold_lock FILE WHAT: holds the lock FILE (descriptor 8) for the rest
# of the script, so that two runs at once (two clones, say) make a cache once:
# the second waits for the first, and says so.
vallorn_hold_lock() {
    mkdir -p "$(dirname "$1")"
    exec 8>"$1"
    if ! flock -n 8; then
        echo "$2: another run holds $(basename "$1"); waiting for it"
        flock 8
    fi
}

# vallorn_build PRESET: configures (again, so that a changed preset counts)
# and builds the preset PRESET, incrementally.
vallorn_build() {
    (cd "$VALLORN_ROOT" &&
        cmake --preset "$1" --log-level=WARNING &&
        cmake --build --preset "$1" --parallel "$(nproc)")
}

# vallorn_ctest PRESET [ctest options...]: runs the test preset PRESET.
vallorn_ctest() {
    local preset="$1"
    shift
    (cd "$VALLORN_ROOT" && ctest --preset "$preset" --parallel "$(nproc)" "$@")
}

# vallorn_stages "DEFAULT STAGES" [STAGE...|--help]: runs each STAGE (the
# defaults when none is given) as the calling script's function stage_STAGE
# (a dash in a name is an underscore there); --help prints the script's
# opening comment. Call it as the script's last line, `vallorn_stages ... "$@";
# exit`: bash reads that line whole before it runs, so editing the script
# during a long run cannot feed the running shell the middle of the new text.
vallorn_stages() {
    local defaults="$1" stage
    shift
    case "${1:-}" in
        -h | --help)
            sed -n '2,/^set -e/p' "$0" | sed '$d; /^# shellcheck /d; s/^# \{0,1\}//'
            return 0
            ;;
    esac
    local stages=("$@")
    # shellcheck disable=SC2206 # the defaults are plain words
    [ "${#stages[@]}" -gt 0 ] || stages=($defaults)
    for stage in "${stages[@]}"; do
        declare -F "stage_${stage//-/_}" >/dev/null || {
            echo "Unknown stage: $stage" >&2
            return 2
        }
        "stage_${stage//-/_}"
    done
}

# vallorn_run_logged LOG WHAT COMMAND...: runs COMMAND with its output appended
# to LOG and, while it runs, prints a line a minute: how long, and where it is
# (ninja's last [done/total], or else the log's last line). On failure the
# log's end goes to stderr.
vallorn_run_logged() {
    local log="$1" what="$2" rc=0
    shift 2
    echo "== $what $(date -u +%FT%TZ)" >>"$log"
    "$@" >>"$log" 2>&1 &
    local pid=$!
    (
        start=$SECONDS
        while kill -0 "$pid" 2>/dev/null; do
            sleep 60 &
            wait $! || true
            kill -0 "$pid" 2>/dev/null || break
            # Read to the end: under pipefail a reader that stops early can
            # kill its writer.
            last="$(tail -c 65536 "$log" 2>/dev/null | grep -o '^\[[0-9]*/[0-9]*\]' | tail -n 1 || true)"
            [ -n "$last" ] || last="$(tail -n 1 "$log" 2>/dev/null | tr -d '\r' | cut -c1-100)"
            echo "$what: $(((SECONDS - start) / 60)) min: $last"
        done
    ) &
    local progress=$!
    wait "$pid" || rc=$?
    kill "$progress" 2>/dev/null || true
    wait "$progress" 2>/dev/null || true
    if [ "$rc" -ne 0 ]; then
        tail -n 40 "$log" >&2
        echo "$what failed; see $log" >&2
    fi
    return "$rc"
}
