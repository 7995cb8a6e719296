#!/usr/bin/env bash
# The Windows build: cross-compiled here with mingw-w64, run under Wine.
#
#   scripts/windows.sh [STAGE...]      (no stage: all of them, in this order)
#     packages   install the cross compiler, Wine, NSIS and the rest
#     qt         build Qt for Windows once, from Debian's own Qt source, into a
#                cache outside the checkout that later runs and clones reuse
#     scheme     cross-build the scheme library's tests and run them under Wine
#     qt-check   cross-build a small Widgets program against the cached Qt and
#                show its window under Wine in Xvfb (a screenshot is kept)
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
    if apt-cache showsrc qt6-base 2>/dev/null | grep -qx "Version: $want"; then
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
    if ! apt-cache showsrc qt6-base 2>/dev/null | grep -qx "Version: $want"; then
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
    unpacked="$(find "$tmp" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base*' | head -n 1)"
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
    info="$(dpkg -L qt6-base-dev | grep -m 1 '/Qt6HostInfo/Qt6HostInfoConfig.cmake$')"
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
        "$win_triple-g++-posix" --version | head -n 1
    } | sha256sum | cut -c1-12
}

qt_prefix() {
    local version="$1"
    local upstream="${version%%+*}"
    upstream="${upstream%%-*}"
    echo "$win_cache/qt-$upstream-$(qt_key "$version")"
}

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
        "$win_triple-g++-posix" --version | head -n 1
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

# The scheme library needs no Qt: it and its GoogleTest suite build and run
# without the Qt cache.
run_scheme() {
    local gtest
    gtest="$(build_googletest)"
    local build="$win_build/scheme"
    if [ ! -f "$build/build.ninja" ]; then
        cmake -S "$VALLORN_ROOT" -B "$build" -G Ninja \
            -DCMAKE_TOOLCHAIN_FILE="$win_toolchain" -DCMAKE_BUILD_TYPE=Release \
            -DVALLORN_BUILD_EDITOR=OFF -DVALLORN_BUILD_TESTS=ON \
            -DGTest_DIR="$gtest/lib/cmake/GTest" \
            -DCMAKE_CROSSCOMPILING_EMULATOR="$VALLORN_ROOT/scripts/wine-run.sh;$build"
    fi
    cmake --build "$build" --parallel "$win_jobs" --target scheme_tests
    ctest --test-dir "$build" --output-on-failure --parallel "$win_jobs" --timeout 300
}

# Starts Xvfb on a free display for the rest of the script; sets DISPLAY.
start_xvfb() {
    local dir="$1" i
    : >"$dir/display"
    Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
    win_xvfb_pid=$!
    trap 'kill "$win_xvfb_pid" 2>/dev/null || true' EXIT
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

# Proves the cached Qt usable: a small Widgets program cross-builds against it,
# shows its window under Wine and reports the platform plugin and the font it got.
run_qt_check() {
    local version prefix
    version="$(qt_source_version)"
    prefix="$(qt_prefix "$version")"
    [ -f "$prefix/.vallorn-complete" ] || {
        echo "No finished Qt for Windows in $prefix; run the qt stage first" >&2
        return 1
    }
    local dir="$win_build/qt-check"
    mkdir -p "$dir/src"
    cat >"$dir/src/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.22)
project(QtCheck LANGUAGES CXX)
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(qt-check main.cpp)
target_link_libraries(qt-check PRIVATE Qt6::Widgets)
CMAKE
    cat >"$dir/src/main.cpp" <<'CPP'
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Qt for Windows check"));
    auto *layout = new QVBoxLayout(&window);
    auto *label = new QLabel(QStringLiteral("Arial 12: the quick brown fox"));
    label->setFont(QFont(QStringLiteral("Arial"), 12));
    layout->addWidget(label);
    layout->addWidget(new QPushButton(QStringLiteral("A push button")));
    window.show();
    QTimer::singleShot(argc > 1 ? QByteArray(argv[1]).toInt() : 5000, &app, [&] {
        std::printf("platform=%s\nfont=%s\nfamilies=%d\nstyle=%s\n",
                    qPrintable(QGuiApplication::platformName()),
                    qPrintable(QFontInfo(label->font()).family()),
                    int(QFontDatabase::families().size()),
                    qPrintable(app.style()->name()));
        std::fflush(stdout);
        app.quit();
    });
    return app.exec();
}
CPP
    cmake -S "$dir/src" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake" >/dev/null
    cmake --build "$dir/build"
    start_xvfb "$dir"
    local exe="$dir/build/qt-check.exe"
    VALLORN_WINE_DLL_PATH="$prefix/bin" "$VALLORN_ROOT/scripts/wine-run.sh" "$dir" "$exe" 20000 >"$dir/out.txt" 2>"$dir/err.txt" &
    local pid=$! i shown=""
    for i in $(seq 120); do
        if xwininfo -root -tree 2>/dev/null | grep -q '"Qt for Windows check"'; then
            shown=1
            break
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.5
    done
    if [ -n "$shown" ]; then
        sleep 2
        import -window root "$dir/window.png"
    fi
    wait "$pid" || { cat "$dir/err.txt" >&2; echo "qt-check ended with an error" >&2; return 1; }
    cat "$dir/out.txt"
    [ -n "$shown" ] || { echo "qt-check showed no window" >&2; return 1; }
    grep -qx 'platform=windows' <(tr -d '\r' <"$dir/out.txt") || { echo "qt-check did not run on the windows platform plugin" >&2; return 1; }
    echo "Qt for Windows works: screenshot in $dir/window.png"
}

main() {
    case "${1:-}" in
        -h | --help)
            sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//'
            exit 0
            ;;
    esac

    local stages=("$@") stage
    [ "${#stages[@]}" -gt 0 ] || stages=(packages qt scheme qt-check)
    for stage in "${stages[@]}"; do
        case "$stage" in
            packages) vallorn_install_packages ;;
            qt) build_qt ;;
            scheme) run_scheme ;;
            qt-check) run_qt_check ;;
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
