#!/usr/bin/env bash
# The Windows build: cross-compiled here with mingw-w64, run under Wine.
#
#   scripts/windows.sh [STAGE...]      (no stage: packages qt editor test dist
#                                       dist-check, in this order)
#     packages   install the cross compiler, Wine, NSIS and the rest
#     qt         build Qt for Windows once, from Debian's own Qt source, into a
#                cache outside the checkout that later runs and clones reuse;
#                then GoogleTest for Windows, and build/windows/qt and
#                build/windows/googletest lead to both, for the presets
#     scheme     cross-build the scheme library's tests and run them under Wine
#     editor     build the picture baker and the tool for this machine, then
#                cross-build the editor, the tool and every test against the
#                cached Qt, and install the programs into build/windows/editor/install
#     test       run every test of the cross build under Wine, in Xvfb
#                (ctest --preset windows-test, whose fixtures start both): the
#                scheme suite, the file layer's tables, the Qt Test suites, the
#                Win32 checks, the editor's file round trip through its dialog,
#                and the tool against this machine's build of it
#     dist       CPack makes, of the cross build, the zip and the installer in
#                build/windows/dist (packaging/windows/package.cmake)
#     dist-check try both under Wine, with nothing of this machine in reach
#                (packaging/windows/check-dist.sh): the programs from the
#                unpacked zip, the installer over an older version, while the
#                editor runs, and its uninstaller
#
# By hand, after the qt stage: cmake --preset windows-host, cmake --build
# --preset windows-host, then the same with windows, and ctest --preset
# windows-test (see CMakePresets.json).
#
# Environment: VALLORN_WINDOWS_CACHE (default ~/.cache/vallorn-windows),
# VALLORN_WINDOWS_JOBS (default: all cores). The Qt build takes more than half
# an hour on two cores; it prints a progress line every minute and its whole
# output goes to a log in the cache. An interrupted build resumes on the next
# run; a Qt prefix counts only once its stamp file is written, at the very end.
set -euo pipefail
shopt -s inherit_errexit
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

VALLORN_PACKAGES+=("${VALLORN_WINDOWS_PACKAGES[@]}")
win_build="$VALLORN_ROOT/build/windows"
win_cache="${VALLORN_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vallorn-windows}"
win_jobs="${VALLORN_WINDOWS_JOBS:-$(nproc)}"
win_toolchain="$VALLORN_ROOT/cmake/mingw-w64-x86_64.cmake"
win_triple=x86_64-w64-mingw32
win_dist="$win_build/dist"

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo "$@"
    fi
}

apt_get() {
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 "$@"
}

# The Qt version the cross build must match: the host's moc, rcc and uic run in it.
qt_source_version() {
    dpkg-query -W -f='${source:Version}' qt6-base-dev
}

# apt-get source needs a deb-src entry. Add one for the Debian archive this
# machine already uses (the entries for its own release, one-line or deb822).
ensure_deb_src() {
    local want="$1"
    if apt-cache showsrc qt6-base 2>/dev/null | grep -x "Version: $want" >/dev/null; then
        return 0
    fi
    local codename
    codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
    local list="" sources="" f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        list+="$(awk -v c="$codename" '
            $1 == "deb" {
                i = 2
                if ($2 ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
                s = $(i + 1)
                if (s == c || index(s, c "-") == 1) { $1 = "deb-src"; print }
            }' "$f")"$'\n'
    done
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        case "$f" in */vallorn-deb-src.sources) continue ;; esac
        sources+="$(awk -v c="$codename" '
            function flush() {
                n = split(suites, s, " ")
                mine = 0
                for (k = 1; k <= n; k++) if (s[k] == c || index(s[k], c "-") == 1) mine = 1
                if (types ~ /(^| )deb( |$)/ && mine && enabled != "no" && uris != "")
                    printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n%s\n", uris, suites, comps, (signed != "" ? "Signed-By: " signed "\n" : "")
                types = uris = suites = comps = signed = enabled = ""
            }
            /^[ \t]*#/ { next }
            /^[ \t]*$/ { flush(); next }
            {
                key = tolower($1); sub(/:$/, "", key); $1 = ""; sub(/^ +/, "")
                if (key == "types") types = $0
                else if (key == "uris") uris = $0
                else if (key == "suites") suites = $0
                else if (key == "components") comps = $0
                else if (key == "signed-by") signed = $0
                else if (key == "enabled") enabled = tolower($0)
            }
            END { flush() }' "$f")"$'\n'
    done
    if [ -z "${list//[$'\n']/}" ] && [ -z "${sources//[$'\n']/}" ]; then
        echo "No Debian $codename entry in the apt sources to add a deb-src entry for" >&2
        return 1
    fi
    echo "Adding deb-src entries for $codename, to fetch Qt's source"
    if [ -n "${list//[$'\n']/}" ]; then
        printf '%s' "$list" | as_root tee /etc/apt/sources.list.d/vallorn-deb-src.list >/dev/null
    fi
    if [ -n "${sources//[$'\n']/}" ]; then
        printf '%s' "$sources" | as_root tee /etc/apt/sources.list.d/vallorn-deb-src.sources >/dev/null
    fi
    apt_get update -qq
    if ! apt-cache showsrc qt6-base 2>/dev/null | grep -x "Version: $want" >/dev/null; then
        echo "The archive has no source of qt6-base $want" >&2
        return 1
    fi
}

# Unpacks (with Debian's patches) into the cache once; prints the folder.
fetch_qt_source() {
    local version="$1"
    local dir="$win_cache/src/qt6-base-$version"
    if [ -f "$dir/.complete" ]; then
        echo "$dir"
        return 0
    fi
    ensure_deb_src "$version" >&2
    local tmp="$dir.partial"
    rm -rf "$tmp" "$dir"
    mkdir -p "$tmp"
    echo "Fetching the source of qt6-base $version" >&2
    (cd "$tmp" && apt-get -q source --only-source "qt6-base=$version") >&2
    local unpacked
    unpacked="$(find "$tmp" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base*' -print -quit)"
    [ -n "$unpacked" ] && [ -x "$unpacked/configure" ] || {
        echo "apt-get source left no Qt source tree in $tmp" >&2
        return 1
    }
    mv "$unpacked" "$dir"
    rm -rf "$tmp"
    touch "$dir/.complete"
    echo "$dir"
}

# Only what a Widgets program and its tests need. Direct2D stays on: without
# it the build loses the DirectWrite font database too; Direct2D 1.1 is not
# needed. Tablet events are off because Debian's source leaves out the
# tablet header the Windows plugin needs for them; the editor has no use for a pen.
QT_CONFIGURE_OPTIONS=(
    -xplatform win32-g++
    -qt-host-path /usr
    -release
    -shared
    -nomake examples
    -nomake tests
    -no-opengl
    -no-dbus
    -no-feature-sql
    -no-feature-network
    -no-feature-printsupport
    -no-feature-concurrent
    -no-feature-xml
    -no-feature-vulkan
    -feature-direct2d
    -no-feature-direct2d1_1
    -no-feature-tabletevent
    -qt-zlib
    -qt-libpng
    -qt-libjpeg
    -qt-freetype
    -qt-harfbuzz
    -qt-pcre
    -qt-doubleconversion
)

# Debian keeps the host Qt's CMake packages under the multiarch folder, where
# a cross build does not look unless told.
qt_host_cmake_dir() {
    local info
    # Read to the end: a reader that stops early can kill the writer with
    # SIGPIPE, and pipefail then makes the key depend on timing.
    info="$(dpkg -L qt6-base-dev | awk '/\/Qt6HostInfo\/Qt6HostInfoConfig\.cmake$/ && !found { print; found = 1 }')"
    dirname "$(dirname "$info")"
}

# Everything that changes the result goes into the key: the Qt source, the
# options, the toolchain file and the compiler.
qt_key() {
    local version="$1"
    {
        echo "$version"
        printf '%s\n' "${QT_CONFIGURE_OPTIONS[@]}"
        qt_host_cmake_dir
        cat "$win_toolchain"
        "$win_triple-g++-posix" --version | sed -n 1p
    } | sha256sum | cut -c1-12
}

qt_prefix() {
    local version="$1"
    local upstream="${version%%+*}"
    upstream="${upstream%%-*}"
    echo "$win_cache/qt-$upstream-$(qt_key "$version")"
}

# Under pipefail a reader that stops early (grep -q, head) can fail the
# pipeline by killing its writer with SIGPIPE; every pipeline here reads to the end.

# Prints a line a minute with ninja's last [done/total] while PID runs.
show_progress() {
    local pid="$1" log="$2" what="$3" start=$SECONDS
    while kill -0 "$pid" 2>/dev/null; do
        sleep 60 &
        wait $! || true
        local last
        last="$(tail -c 65536 "$log" 2>/dev/null | grep -o '^\[[0-9]*/[0-9]*\]' | tail -n 1 || true)"
        echo "$what: ${last:-configuring} after $(((SECONDS - start) / 60)) min"
    done
}

# The qt stage: Qt, GoogleTest, and the links the windows presets follow.
qt_stage() {
    build_qt
    link_prefixes
}

# The windows presets name fixed folders of the build tree; these lead to the
# cache, whose folder names carry the keys computed here.
link_prefixes() {
    local qt gtest
    qt="$(qt_prefix "$(qt_source_version)")"
    [ -f "$qt/.vallorn-complete" ] || {
        echo "No finished Qt for Windows in $qt; run the qt stage first" >&2
        return 1
    }
    gtest="$(build_googletest)"
    mkdir -p "$win_build"
    ln -sfn "$qt" "$win_build/qt"
    ln -sfn "$gtest" "$win_build/googletest"
}

build_qt() {
    local version prefix key build log
    version="$(qt_source_version)"
    prefix="$(qt_prefix "$version")"
    if [ -f "$prefix/.vallorn-complete" ]; then
        echo "Qt for Windows: using $prefix"
        return 0
    fi
    key="$(basename "$prefix")"
    build="$win_cache/build/$key"
    log="$win_cache/$key.log"
    # Two runs at once (two clones, say) build it once: the second waits.
    mkdir -p "$win_cache"
    exec 8>"$win_cache/$key.lock"
    if ! flock -n 8; then
        echo "Qt for Windows: another run is building $key; waiting for it"
        flock 8
    fi
    if [ -f "$prefix/.vallorn-complete" ]; then
        echo "Qt for Windows: using $prefix"
        return 0
    fi
    local src
    src="$(fetch_qt_source "$version")"
    mkdir -p "$win_cache/build"
    # Qt's installed toolchain file chain-loads this one by path, so it must
    # outlive the checkout.
    local toolchain="$win_cache/$key.toolchain.cmake"
    cp "$win_toolchain" "$toolchain"

    echo "Qt for Windows: building $version into $prefix (log: $log)"
    local start=$SECONDS
    if [ ! -f "$build/.vallorn-configured" ]; then
        rm -rf "$build"
        mkdir -p "$build"
        echo "== configure $(date -u +%FT%TZ)" >>"$log"
        local line=("$src/configure" -prefix "$prefix" "${QT_CONFIGURE_OPTIONS[@]}"
            -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQT_HOST_PATH_CMAKE_DIR="$(qt_host_cmake_dir)")
        echo "${line[*]}" >>"$log"
        if ! (cd "$build" && "${line[@]}") >>"$log" 2>&1; then
            tail -n 40 "$log" >&2
            echo "Qt for Windows: configure failed; see $log" >&2
            return 1
        fi
        touch "$build/.vallorn-configured"
    fi
    echo "== build $(date -u +%FT%TZ)" >>"$log"
    cmake --build "$build" --parallel "$win_jobs" >>"$log" 2>&1 &
    local pid=$!
    show_progress "$pid" "$log" "Qt for Windows" &
    local progress=$!
    local rc=0
    wait "$pid" || rc=$?
    kill "$progress" 2>/dev/null || true
    wait "$progress" 2>/dev/null || true
    if [ "$rc" -ne 0 ]; then
        grep -n -m 20 -E 'error|FAILED' "$log" >&2 || tail -n 40 "$log" >&2
        echo "Qt for Windows: build failed; see $log" >&2
        return 1
    fi
    echo "== install $(date -u +%FT%TZ)" >>"$log"
    rm -rf "$prefix"
    if ! cmake --install "$build" >>"$log" 2>&1; then
        tail -n 40 "$log" >&2
        echo "Qt for Windows: install failed; see $log" >&2
        return 1
    fi
    {
        echo "source: qt6-base $version"
        echo "configure: ${QT_CONFIGURE_OPTIONS[*]}"
        echo "built: $(date -u +%FT%TZ) in $(((SECONDS - start) / 60)) min with $win_jobs jobs"
    } >"$prefix/.vallorn-complete"
    echo "Qt for Windows: done in $(((SECONDS - start) / 60)) min; $(du -sh "$prefix" | cut -f1) in $prefix"
    echo "Qt for Windows: the build folder $build can be deleted"
}

# GoogleTest from Debian's source package, compiled by the cross compiler and
# kept in the cache like Qt; prints its prefix.
build_googletest() {
    local version key prefix build
    version="$(dpkg-query -W -f='${Version}' googletest)"
    key="$({
        echo "$version"
        cat "$win_toolchain"
        "$win_triple-g++-posix" --version | sed -n 1p
    } | sha256sum | cut -c1-12)"
    prefix="$win_cache/googletest-${version%%-*}-$key"
    if [ -f "$prefix/.vallorn-complete" ]; then
        echo "$prefix"
        return 0
    fi
    build="$win_cache/build/googletest-$key"
    rm -rf "$build" "$prefix"
    echo "GoogleTest for Windows: building $version into $prefix" >&2
    {
        cmake -S /usr/src/googletest -B "$build" -G Ninja \
            -DCMAKE_TOOLCHAIN_FILE="$win_toolchain" -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=OFF -DBUILD_SHARED_LIBS=OFF &&
            cmake --build "$build" --parallel "$win_jobs" &&
            cmake --install "$build"
    } >"$win_cache/googletest-$key.log" 2>&1 || {
        tail -n 30 "$win_cache/googletest-$key.log" >&2
        echo "GoogleTest for Windows: failed; see $win_cache/googletest-$key.log" >&2
        return 1
    }
    rm -rf "$build"
    touch "$prefix/.vallorn-complete"
    echo "$prefix"
}

# The windows presets run from the checkout, where CMakePresets.json is.
win_preset() {
    (cd "$VALLORN_ROOT" && "$@")
}

# The scheme library needs no Qt: it and its GoogleTest suite build and run
# without the Qt cache (the windows-scheme preset).
run_scheme() {
    local gtest
    gtest="$(build_googletest)"
    mkdir -p "$win_build"
    ln -sfn "$gtest" "$win_build/googletest"
    win_preset cmake --preset windows-scheme --log-level=WARNING
    win_preset cmake --build --preset windows-scheme --parallel "$win_jobs"
    win_preset ctest --preset windows-scheme --parallel "$win_jobs"
}

# The editor, the tool and their tests, cross-built against the cached Qt
# (the windows preset), after the programs a cross build runs at build time
# (the picture baker) and the tool its tests compare with, built for this
# machine (windows-host).
build_editor() {
    link_prefixes
    win_preset cmake --preset windows-host --log-level=WARNING
    win_preset cmake --build --preset windows-host --parallel "$win_jobs"
    local build="$win_build/editor"
    win_preset cmake --preset windows --log-level=WARNING
    win_preset cmake --build --preset windows --parallel "$win_jobs"
    rm -rf "$build/install"
    cmake --install "$build" >/dev/null
}

# Every test of the cross build under Wine. The fixtures of the preset start
# the display and the Wine session; the end-to-end run has a display of its own.
run_tests() {
    local build="$win_build/editor"
    [ -f "$build/build.ninja" ] || {
        echo "No cross build in $build; run the editor stage first" >&2
        return 1
    }
    setarch "$(uname -m)" --addr-no-randomize true 2>/dev/null ||
        echo "Note: this machine refuses to turn off address randomisation; a program may now and then fail to start under Wine" >&2
    win_preset ctest --preset windows-test --parallel "$win_jobs"
}

end_wine_session() {
    if [ -n "${win_session_prefix:-}" ]; then
        WINEPREFIX="$win_session_prefix" wineserver --kill 2>/dev/null || true
        win_session_prefix=""
    fi
}

# Starts Xvfb on a free display for the rest of the script; sets DISPLAY.
start_xvfb() {
    local dir="$1" i
    : >"$dir/display"
    Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
    win_xvfb_pids+=($!)
    for i in $(seq 100); do
        if grep -qx '[0-9][0-9]*' "$dir/display" && DISPLAY=":$(cat "$dir/display")" xdpyinfo >/dev/null 2>&1; then
            export DISPLAY=":$(cat "$dir/display")"
            return 0
        fi
        sleep 0.2
    done
    echo "Xvfb did not start: $(cat "$dir/xvfb.log")" >&2
    return 1
}

# The zip and the installer, made by CPack from the cross build
# (packaging/windows/package.cmake).
make_dist() {
    local build="$win_build/editor" out="$win_build/cpack"
    [ -f "$build/CPackConfig.cmake" ] || {
        echo "dist: no cross build in $build; run the editor stage first" >&2
        return 1
    }
    rm -rf "$out" "$win_dist"
    cpack --config "$build/CPackConfig.cmake" -B "$out"
    mkdir -p "$win_dist"
    mv "$out"/*.zip "$out"/*-setup.exe "$win_dist/"
    du -h "$win_dist"/*
}

# What the stages leave running ends with the script, however it ends: each
# stage that needs a screen starts its own Xvfb.
win_xvfb_pids=()
win_session_prefix=""
on_exit() {
    end_wine_session
    local pid
    for pid in "${win_xvfb_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
}

main() {
    trap on_exit EXIT
    case "${1:-}" in
        -h | --help)
            sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//'
            exit 0
            ;;
    esac

    local stages=("$@") stage
    [ "${#stages[@]}" -gt 0 ] || stages=(packages qt editor test dist dist-check)
    for stage in "${stages[@]}"; do
        case "$stage" in
            packages) vallorn_install_packages ;;
            qt) qt_stage ;;
            scheme) run_scheme ;;
            editor) build_editor ;;
            test) run_tests ;;
            dist) make_dist ;;
            dist-check)
                xvfb-run -a -s "-nolisten tcp -screen 0 1024x768x24" "$VALLORN_ROOT/packaging/windows/check-dist.sh" \
                    "$win_dist" "$win_build/dist-check" "$win_build/editor"
                ;;
            *)
                echo "Unknown stage: $stage" >&2
                exit 2
                ;;
        esac
    done
}

# One line, read whole before it runs: editing this file during a long build
# cannot feed the running shell the middle of the new text.
main "$@"; exit
