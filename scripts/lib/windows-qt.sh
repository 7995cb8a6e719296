# shellcheck shell=bash
# Qt and GoogleTest for Windows, built once from Debian's own sources into a
# cache outside the checkout that later runs and clones reuse. A library of
# windows.sh, sourced after common.sh; sets nothing but functions and the options.

win_cache="${VALLORN_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vallorn-windows}"
win_jobs="${VALLORN_WINDOWS_JOBS:-$(nproc)}"
win_toolchain="$VALLORN_ROOT/cmake/mingw-w64-x86_64.cmake"
win_triple=x86_64-w64-mingw32

# The Qt version the cross build must match: the host's moc, rcc and uic run in it.
qt_source_version() {
    dpkg-query -W -f='${source:Version}' qt6-base-dev
}

# has_qt_source VERSION: apt can fetch the source of qt6-base VERSION.
has_qt_source() {
    apt-cache showsrc qt6-base 2>/dev/null | grep -x "Version: $1" >/dev/null
}

# apt-get source needs a deb-src entry. Add one for each Debian archive this
# machine takes its own release's packages from, as apt itself reads its
# sources (one-line and deb822 alike).
ensure_deb_src() {
    local want="$1"
    has_qt_source "$want" && return 0
    local codename
    codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
    # One line per archive, suite and component: "URI SUITE COMPONENT FILE:ENTRY".
    local entries
    # shellcheck disable=SC2016 # apt expands the $(FIELD)s
    entries="$(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT) $(SOURCESENTRY)' \
        'Target-Of: deb' 'Created-By: Packages' |
        awk -v c="$codename" '$2 == c || index($2, c "-") == 1' | sort -u)"
    if [ -z "$entries" ]; then
        echo "No Debian $codename entry in the apt sources to add a deb-src entry for" >&2
        return 1
    fi
    local sources="" uri suite component entry
    while read -r uri suite component entry; do
        sources+="Types: deb-src"$'\n'"URIs: $uri"$'\n'"Suites: $suite"$'\n'"Components: $component"$'\n'
        sources+="$(signed_by "$entry")"$'\n\n'
    done <<<"$entries"
    echo "Adding deb-src entries for $codename, to fetch Qt's source"
    printf '%s' "$sources" | vallorn_as_root tee /etc/apt/sources.list.d/vallorn-deb-src.sources >/dev/null
    vallorn_as_root rm -f /etc/apt/sources.list.d/vallorn-deb-src.list
    vallorn_apt_get update -qq
    if ! has_qt_source "$want"; then
        echo "The archive has no source of qt6-base $want" >&2
        return 1
    fi
}

# signed_by FILE:N: the Signed-By line for a copy of apt's entry N of FILE (a
# line of a one-line list, a paragraph of a deb822 file), or nothing. apt
# refuses one archive with two keyrings, and indextargets does not print it.
signed_by() {
    local file="${1%:*}" n="${1##*:}"
    case "$file" in
        *.sources)
            awk -v n="$n" 'BEGIN { RS = "" } NR == n' "$file" |
                awk 'tolower($1) == "signed-by:" { on = 1; print; next } on && /^[ \t]/ { print; next } { on = 0 }'
            ;;
        *)
            sed -n "${n}s/.*\[[^]]*signed-by=\([^] ]*\).*/Signed-By: \1/p" "$file"
            ;;
    esac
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

# Qt's configure options, with their reasons: qt-windows.options.
mapfile -t QT_CONFIGURE_OPTIONS < <(sed -e '/^#/d' -e '/^$/d' -e 's/ /\n/' "$(dirname "${BASH_SOURCE[0]}")/qt-windows.options")

# The DLLs keep source file names (for warnings); the cache's folder, which
# holds the user's home, is mapped away so that anyone's build gives the same
# bytes.
QT_PATH_MAPS="-ffile-prefix-map=SRC=/qt6-base -ffile-prefix-map=BUILD=/qt6-base-build"
# The linker writes the time of linking into the export directory of every DLL,
# where strip leaves it: two machines would ship different bytes. With this,
# that stamp is 0 and the one in the header is the release's (strip sets it).
QT_LINK_FLAGS="-Wl,--no-insert-timestamp"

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
        echo "$QT_LINK_FLAGS"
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
            -DCMAKE_C_FLAGS="$maps" -DCMAKE_CXX_FLAGS="$maps"
            -DCMAKE_SHARED_LINKER_FLAGS="$QT_LINK_FLAGS" -DCMAKE_MODULE_LINKER_FLAGS="$QT_LINK_FLAGS"
            -DCMAKE_EXE_LINKER_FLAGS="$QT_LINK_FLAGS")
        echo "${line[*]}" >>"$log"
        if ! (cd "$build" && "${line[@]}") >>"$log" 2>&1; then
            tail -n 40 "$log" >&2
            echo "Qt for Windows: configure failed; see $log" >&2
            return 1
        fi
        touch "$build/.vallorn-configured"
    fi
    if ! vallorn_run_logged "$log" "Qt for Windows" cmake --build "$build" --parallel "$win_jobs"; then
        grep -n -m 20 -E 'error|FAILED' "$log" >&2 || true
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
