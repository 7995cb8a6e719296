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
#     qt-check   cross-build a small Widgets program against the cached Qt and
#                show its window under Wine in Xvfb (a screenshot is kept)
#     editor     build the picture baker and the tool for this machine, then
#                cross-build the editor, the tool and every test against the
#                cached Qt, and install the programs into build/windows/editor/install
#     test       run every test of the cross build under Wine, in Xvfb
#                (ctest --preset windows-test, whose fixtures start both): the
#                scheme suite, the file layer's tables, the Qt Test suites, the
#                Win32 checks, the editor's file round trip through its dialog,
#                and the tool against this machine's build of it
#     dist       pack the installed programs of the cross build with their DLLs
#                and plugins into build/windows/dist: the zip and the installer
#     dist-check under Wine, with nothing of this machine in reach: start both
#                programs from the unpacked zip, install silently, start the
#                installed editor from its shortcut, uninstall silently
#
# By hand, after the qt stage: cmake --preset windows-host, cmake --build
# --preset windows-host, then the same with windows, and ctest --preset
# windows-test (see CMakePresets.json).
#
# Environment: VALLORN_WINDOWS_CACHE (default ~/.cache/vallorn-windows),
# VALLORN_WINDOWS_JOBS (default: all cores), VALLORN_WINDOWS_INSTALL (the
# install tree that dist packs; default build/windows/editor/install). The Qt
# build takes more than half an hour on two cores; it prints a progress line
# every minute and its whole output goes to a log in the cache. An interrupted
# build resumes on the next run; a Qt prefix counts only once its stamp file is
# written, at the very end.
set -euo pipefail
shopt -s inherit_errexit
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

VALLORN_PACKAGES+=("${VALLORN_WINDOWS_PACKAGES[@]}")
win_build="$VALLORN_ROOT/build/windows"
win_cache="${VALLORN_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vallorn-windows}"
win_jobs="${VALLORN_WINDOWS_JOBS:-$(nproc)}"
win_toolchain="$VALLORN_ROOT/cmake/mingw-w64-x86_64.cmake"
win_triple=x86_64-w64-mingw32
# The install tree of the cross build that the dist stage packs.
win_install="${VALLORN_WINDOWS_INSTALL:-$win_build/editor/install}"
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
        if xwininfo -root -tree 2>/dev/null | grep '"Qt for Windows check"' >/dev/null; then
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

# The facts the packages carry come from the CMake project and the packaging,
# never written twice.
project_version() {
    sed -n 's/^project(VallornSchemeEditor VERSION \([0-9.]*\).*/\1/p' "$VALLORN_ROOT/CMakeLists.txt"
}

identity() {
    sed -n "s/^set($1 \"\\(.*\\)\")\$/\\1/p" "$VALLORN_ROOT/packaging/identity.cmake"
}

# The mingw runtime DLLs every program of the cross build needs, full paths.
mingw_runtime_dlls() {
    local dll path
    for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
        path="$("$win_triple-g++-posix" -print-file-name="$dll")"
        [ -f "$path" ] || {
            echo "The cross compiler does not know $dll" >&2
            return 1
        }
        realpath "$path"
    done
}

# Copies into DEST the DLLs that the given programs and plugins import from
# the Qt prefix QT and the mingw runtime, and those that these import in turn.
# A DLL found in neither place is one of Windows' own.
bundle_dlls() {
    local dest="$1" qt="$2"
    shift 2
    local dirs=("$qt/bin") path
    while read -r path; do
        dirs+=("$(dirname "$path")")
    done < <(mingw_runtime_dlls)
    local queue=("$@") seen=" " file name dir found
    while [ "${#queue[@]}" -gt 0 ]; do
        file="${queue[0]}"
        queue=("${queue[@]:1}")
        while read -r name; do
            case "$seen" in *" ${name,,} "*) continue ;; esac
            seen+="${name,,} "
            found=""
            for dir in "${dirs[@]}"; do
                found="$(find "$dir" -maxdepth 1 -iname "$name" -print -quit)"
                [ -z "$found" ] || break
            done
            [ -n "$found" ] || continue
            cp "$found" "$dest/"
            queue+=("$dest/$(basename "$found")")
        done < <("$win_triple-objdump" -p "$file" | sed -n 's/^\tDLL Name: //p')
    done
}

# Text for Notepad: CRLF line ends.
crlf() {
    sed 's/\r*$/\r/' "$1" >"$2"
}

# From the install tree INSTALL of the cross build (its bin holds both
# programs), the zip and the installer in build/windows/dist, both made of one
# staged folder.
make_dist() {
    local install="$1"
    local qt
    qt="$(qt_prefix "$(qt_source_version)")"
    [ -f "$qt/.vallorn-complete" ] || {
        echo "dist: no finished Qt for Windows in $qt; run the qt stage first" >&2
        return 1
    }
    local exe
    for exe in vallorn-scheme-editor.exe vallorn-scheme.exe; do
        [ -f "$install/bin/$exe" ] || {
            echo "dist: $install/bin/$exe is missing; cross-build and install the programs first (or set VALLORN_WINDOWS_INSTALL)" >&2
            return 1
        }
    done
    local version product publisher homepage
    version="$(project_version)"
    product="$(identity VALLORN_PRODUCT_NAME)"
    publisher="$(identity VALLORN_PUBLISHER)"
    homepage="$(identity VALLORN_HOMEPAGE_URL)"
    [ -n "$version" ] && [ -n "$product" ] && [ -n "$publisher" ] && [ -n "$homepage" ] || {
        echo "dist: could not read the version or the names from CMakeLists.txt and packaging/identity.cmake" >&2
        return 1
    }
    local name="vallorn-scheme-editor-$version"
    local work="$win_build/dist-stage"
    local stage="$work/$name"
    rm -rf "$work" "$win_dist"
    mkdir -p "$stage" "$win_dist"

    cp "$install/bin/vallorn-scheme-editor.exe" "$install/bin/vallorn-scheme.exe" "$stage/"
    # Qt looks for its plugins beside the program: the Windows platform, the
    # native style, and JPEG, the format of the side windows' pictures.
    mkdir "$stage/platforms" "$stage/imageformats"
    cp "$qt/plugins/platforms/qwindows.dll" "$stage/platforms/"
    cp "$qt/plugins/imageformats/qjpeg.dll" "$stage/imageformats/"
    if compgen -G "$qt/plugins/styles/*.dll" >/dev/null; then
        mkdir "$stage/styles"
        cp "$qt/plugins/styles/"*.dll "$stage/styles/"
    fi
    bundle_dlls "$stage" "$qt" "$stage"/*.exe "$stage"/*/*.dll
    # As the Debian package does: no symbols, less than half the size.
    find "$stage" -iname '*.dll' -o -iname '*.exe' | while read -r exe; do
        "$win_triple-strip" --strip-unneeded "$exe"
    done

    crlf "$VALLORN_ROOT/packaging/copyright" "$stage/LICENSE.txt"
    mkdir "$stage/licences"
    crlf /usr/share/doc/qt6-base-dev/copyright "$stage/licences/Qt.txt"
    crlf /usr/share/common-licenses/LGPL-3 "$stage/licences/LGPL-3.txt"
    crlf /usr/share/common-licenses/GPL-3 "$stage/licences/GPL-3.txt"
    local dll pkg
    while read -r dll; do
        pkg="$(dpkg -S "$dll" | cut -d: -f1)"
        crlf "/usr/share/doc/$pkg/copyright" "$stage/licences/$pkg.txt"
    done < <(mingw_runtime_dlls)
    sed -e "s|@PRODUCT@|$product|g" -e "s|@VERSION@|$version|g" -e "s|@HOMEPAGE@|$homepage|g" \
        -e "s|@QT_VERSION@|$(qt_source_version)|g" "$VALLORN_ROOT/packaging/windows/README.txt.in" >"$work/README.txt"
    crlf "$work/README.txt" "$stage/README.txt"
    rm "$work/README.txt"

    local zip="$win_dist/$name-windows-x86_64.zip"
    (cd "$work" && zip -q -r -X -9 "$zip" "$name")

    # The installer lists every staged file, so that the uninstaller removes
    # exactly those and nothing the user put beside them.
    local dir file
    {
        while read -r dir; do
            dir="${dir#.}"
            echo "SetOutPath \"\$INSTDIR${dir//\//\\}\""
            find "$stage$dir" -maxdepth 1 -type f | sort | while read -r file; do
                echo "File \"$file\""
            done
        done < <(cd "$stage" && find . -type d | sort)
    } >"$work/install.nsh"
    {
        (cd "$stage" && find . -type f | sort) | while read -r file; do
            file="${file#.}"
            echo "Delete \"\$INSTDIR${file//\//\\}\""
        done
        (cd "$stage" && find . -mindepth 1 -type d | sort -r) | while read -r dir; do
            dir="${dir#.}"
            echo "RMDir \"\$INSTDIR${dir//\//\\}\""
        done
    } >"$work/uninstall.nsh"
    local setup="$win_dist/$name-setup.exe"
    makensis -V2 -NOCD \
        "-DVERSION=$version" "-DPRODUCT=$product" "-DPUBLISHER=$publisher" "-DHOMEPAGE=$homepage" \
        "-DICON=$VALLORN_ROOT/resources/icons/vallorn.ico" \
        "-DINSTALL_FILES=$work/install.nsh" "-DUNINSTALL_FILES=$work/uninstall.nsh" \
        "-DOUTFILE=$setup" "$VALLORN_ROOT/packaging/windows/installer.nsi"

    echo "dist: $(du -h "$zip" | cut -f1) $zip"
    echo "dist: $(du -h "$setup" | cut -f1) $setup"
}

# The editor's caption, as a user sees it in the title bar.
win_caption="Vallorn Scheme Editor Version 1.00 - vallorn.example.org"

dist_fail() {
    echo "dist-check FAILED: $*" >&2
    return 1
}

# Debian's Wine has no preloader to keep Windows' fixed addresses free. With
# address randomisation the heap now and then lies where Wine maps its shared
# user data (0x7ffe0000), and the program ends before it starts, silently
# (about 1 start in 300). Without randomisation the layout is the same each time.
# Where the personality call is refused (some container profiles), Wine runs
# as it would anyway.
fixed_layout() {
    if setarch "$(uname -m)" --addr-no-randomize true 2>/dev/null; then
        setarch "$(uname -m)" --addr-no-randomize "$@"
    else
        "$@"
    fi
}

# wine with the check's own prefix, started from C:, as a user would. The
# locale is UTF-8 whatever the caller's, so that non-ASCII paths reach Windows whole.
dist_wine() {
    (cd "$WINEPREFIX/drive_c" && LC_ALL=C.UTF-8 fixed_layout wine "$@")
}

# A window with exactly the caption is on the screen: mapped, not only made.
caption_shown() {
    local id
    for id in $(xwininfo -root -tree 2>/dev/null | grep -F "\"$win_caption\": (" | awk '{ print $1 }'); do
        xwininfo -id "$id" 2>/dev/null | grep 'Map State: IsViewable' >/dev/null && return 0
    done
    return 1
}

# Waits up to two minutes for a top-level window with exactly the caption.
# Not only while the process started runs: start.exe hands a shortcut's
# program over and ends.
wait_for_caption() {
    local _
    for _ in $(seq 240); do
        caption_shown && return 0
        sleep 0.5
    done
    return 1
}

# Starts the editor (wine ARGS...), waits for its window, keeps a screenshot
# as SHOT and ends every program in the prefix.
editor_shows_window() {
    local shot="$1"
    shift
    # An editor of an earlier step must not count for this one.
    if caption_shown; then
        dist_fail "a window \"$win_caption\" is open before the editor starts"
    fi
    dist_wine "$@" >/dev/null 2>&1 &
    local pid=$! rc=0
    wait_for_caption || rc=1
    # A moment to paint, for the screenshot.
    if [ "$rc" -eq 0 ]; then
        sleep 3
        import -window root "$shot"
    fi
    wineserver -k || true
    wait "$pid" 2>/dev/null || true
    return "$rc"
}

# One registry value (REG_SZ text or REG_DWORD as 0x...), or fails.
reg_value() {
    dist_wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
        sed -n "s/^    $2    REG_[A-Z_]*    //p" | grep .
}

# Runs the zip and the installer in a Wine prefix of their own that has no
# drive for the Linux file system, so that the programs can find nothing of
# the build machine: every DLL and plugin must come from beside them.
check_dist() {
    local version product publisher name
    version="$(project_version)"
    product="$(identity VALLORN_PRODUCT_NAME)"
    publisher="$(identity VALLORN_PUBLISHER)"
    name="vallorn-scheme-editor-$version"
    local zip="$win_dist/$name-windows-x86_64.zip" setup="$win_dist/$name-setup.exe"
    [ -f "$zip" ] || dist_fail "no $zip; run the dist stage first"
    [ -f "$setup" ] || dist_fail "no $setup; run the dist stage first"

    local dir="$win_build/dist-check"
    rm -rf "$dir"
    mkdir -p "$dir"
    start_xvfb "$dir"
    unset WINEPATH
    export WINEPREFIX="$dir/wine" WINEDEBUG=-all
    # No Mono or Gecko, and no menu entries on the Linux desktop for the
    # installer's shortcut.
    export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
    win_session_prefix="$WINEPREFIX" # its server goes with the script
    fixed_layout wineboot --init >/dev/null 2>&1
    wineserver --wait
    rm -f "$WINEPREFIX/dosdevices/z:"
    [ ! -e "$WINEPREFIX/dosdevices/z:" ] || dist_fail "the Wine prefix still has a Z: drive"

    # The editor is a windows program (no console opens with it), with our
    # icon and version.
    local objdump
    objdump="$(unzip -p "$zip" "$name/vallorn-scheme-editor.exe" >"$dir/editor.exe" && "$win_triple-objdump" -p "$dir/editor.exe")"
    grep -q '^Subsystem.*(Windows GUI)' <<<"$objdump" || dist_fail "vallorn-scheme-editor.exe is not a Windows GUI program"
    grep -q 'Entry: ID: 0x00000e,' <<<"$objdump" || dist_fail "vallorn-scheme-editor.exe has no icon resource"
    strings -el "$dir/editor.exe" | grep -A1 -x ProductVersion | grep -x "$version" >/dev/null ||
        dist_fail "vallorn-scheme-editor.exe has no version resource for $version"

    # The zip, unpacked into a folder whose name has a space and a non-ASCII letter.
    local unpacked="$WINEPREFIX/drive_c/Spiele für Vallorn"
    mkdir -p "$unpacked"
    unzip -q "$zip" -d "$unpacked"
    [ "$(ls "$unpacked")" = "$name" ] || dist_fail "the zip does not hold one folder $name: $(ls "$unpacked")"
    local windir="C:\\Spiele für Vallorn\\$name"
    local out
    out="$(dist_wine "$windir\\vallorn-scheme.exe" --version 2>&1 | tr -d '\r')" ||
        dist_fail "vallorn-scheme.exe --version from the unpacked zip failed: $out"
    [ "$out" = "vallorn-scheme $version" ] || dist_fail "vallorn-scheme.exe --version printed '$out', not 'vallorn-scheme $version'"
    echo "dist-check: the unpacked zip's vallorn-scheme.exe --version: $out"
    editor_shows_window "$dir/zip-editor.png" "$windir\\vallorn-scheme-editor.exe" ||
        dist_fail "the editor from the unpacked zip showed no window \"$win_caption\""
    echo "dist-check: the unpacked zip's editor showed \"$win_caption\" (screenshot $dir/zip-editor.png)"

    # The installer, silent.
    cp "$setup" "$WINEPREFIX/drive_c/"
    dist_wine "C:\\$(basename "$setup")" /S || dist_fail "the installer with /S ended with an error"
    wineserver --wait
    local localappdata appdata
    localappdata="$(dist_wine cmd /c echo %LOCALAPPDATA% | tr -d '\r')"
    appdata="$(dist_wine cmd /c echo %APPDATA% | tr -d '\r')"
    local location="$localappdata\\Programs\\$product"
    local installed shortcut
    installed="$(dist_wine winepath -u "$location" | tr -d '\r')"
    shortcut="$(dist_wine winepath -u "$appdata\\Microsoft\\Windows\\Start Menu\\Programs\\$product.lnk" | tr -d '\r')"
    [ -f "$installed/uninstall.exe" ] || dist_fail "no uninstaller in $installed"
    diff -r -x uninstall.exe "$unpacked/$name" "$installed" >"$dir/installed.diff" ||
        dist_fail "the installed files differ from the zip's: $(head -n 5 "$dir/installed.diff")"
    echo "dist-check: the installer put the zip's $(find "$installed" -type f | wc -l) files and its uninstaller in $location"

    # The link's target path is stored in ANSI; its icon location, among its
    # UTF-16 strings, is the only one that names the program in full.
    local editor="$location\\vallorn-scheme-editor.exe"
    [ -f "$shortcut" ] || dist_fail "no Start menu shortcut $shortcut"
    strings -a "$shortcut" | grep -xF "$editor" >/dev/null ||
        dist_fail "the Start menu shortcut does not start $editor"
    strings -el "$shortcut" | grep -F "$editor" >/dev/null ||
        dist_fail "the Start menu shortcut does not take its icon from $editor"
    echo "dist-check: Start menu shortcut $(basename "$shortcut") starts the installed editor, with its icon"

    local key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\VallornSchemeEditor'
    local size_kb
    size_kb="$(find "$installed" -type f -printf '%s\n' | awk '{ s += $1 } END { print int(s / 1024) }')"
    local -a want=(
        "DisplayName=$product"
        "DisplayVersion=$version"
        "Publisher=$publisher"
        "DisplayIcon=$location\\vallorn-scheme-editor.exe,0"
        "InstallLocation=$location"
        "UninstallString=\"$location\\uninstall.exe\""
        "QuietUninstallString=\"$location\\uninstall.exe\" /S"
        "NoModify=0x1"
        "NoRepair=0x1"
        "EstimatedSize=$(printf '0x%x' "$size_kb")"
    )
    local pair got
    for pair in "${want[@]}"; do
        got="$(reg_value "$key" "${pair%%=*}")" || dist_fail "$key has no value ${pair%%=*}"
        [ "$got" = "${pair#*=}" ] || dist_fail "$key ${pair%%=*} is '$got', not '${pair#*=}'"
    done
    echo "dist-check: $key holds ${#want[@]} values as expected"

    # The installed editor, started the way the Start menu starts it.
    editor_shows_window "$dir/installed-editor.png" start "$appdata\\Microsoft\\Windows\\Start Menu\\Programs\\$product.lnk" ||
        dist_fail "the installed editor, started by its shortcut, showed no window \"$win_caption\""
    echo "dist-check: the installed editor showed \"$win_caption\" (screenshot $dir/installed-editor.png)"

    # The uninstaller, as Apps runs it. It copies itself to the temporary
    # folder and returns at once; the copy is done when Wine has no program left.
    local quiet
    quiet="$(reg_value "$key" QuietUninstallString)"
    local uninstaller="${quiet#\"}"
    uninstaller="${uninstaller%%\"*}"
    dist_wine "$uninstaller" /S || dist_fail "the uninstaller with /S ended with an error"
    timeout 120 wineserver --wait || dist_fail "the uninstaller was still running after two minutes"
    [ ! -e "$installed" ] || dist_fail "the uninstaller left $installed: $(find "$installed" | head -n 5)"
    [ ! -e "$shortcut" ] || dist_fail "the uninstaller left the Start menu shortcut"
    if dist_wine reg query "$key" >/dev/null 2>&1; then
        dist_fail "the uninstaller left $key"
    fi
    echo "dist-check: the silent uninstaller removed the programs, the shortcut and $key"
    echo "dist-check: passed"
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
            qt-check) run_qt_check ;;
            editor) build_editor ;;
            test) run_tests ;;
            dist) make_dist "$win_install" ;;
            dist-check) check_dist ;;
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
