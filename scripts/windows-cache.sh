# Qt and GoogleTest for Windows, built once from Debian's own sources into a
# cache outside the checkout that later runs and clones reuse. Sourced by
# windows.sh, after setup.sh; sets nothing but functions and the options.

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

# The DLLs keep source file names (for warnings); the cache's folder, which
# holds the user's home, is mapped away so that anyone's build gives the same
# bytes.
QT_PATH_MAPS="-ffile-prefix-map=SRC=/qt6-base -ffile-prefix-map=BUILD=/qt6-base-build"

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
        echo "$QT_PATH_MAPS"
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
    vallorn_hold_lock "$win_cache/$key.lock" "Qt for Windows"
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
        local maps="${QT_PATH_MAPS//SRC/$src}"
        maps="${maps//BUILD/$build}"
        local line=("$src/configure" -prefix "$prefix" "${QT_CONFIGURE_OPTIONS[@]}"
            -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQT_HOST_PATH_CMAKE_DIR="$(qt_host_cmake_dir)"
            -DCMAKE_C_FLAGS="$maps" -DCMAKE_CXX_FLAGS="$maps")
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
        echo "$QT_PATH_MAPS"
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
