#!/usr/bin/env bash
# The Windows build: cross-compiled here with mingw-w64, run under Wine.
#
#   scripts/windows.sh [STAGE...]      (no stage: packages qt editor test dist,
#                                       in this order)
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
#                the tool against this machine's build of it, and the zip and
#                the installer (dist-check's tests)
#     dist       CPack makes, of the cross build, the zip and the installer in
#                build/windows/dist (packaging/windows/package.cmake), and the
#                scheme library's developer zip beside them
#     release    the editor and the tool alone, cross-built without the tests
#                (the windows-release preset), and CPack's zip, installer and
#                developer zip in build/windows/dist (what scripts/release.sh ships)
#     dist-check only the test stage's checks of the zip and the installer
#                (ctest --preset windows-test -L dist, packaging/windows/check):
#                CPack makes both of the cross build, and they are tried under
#                Wine with nothing of this machine in reach: the programs from
#                the unpacked zip, the installer over an older version, while
#                the editor runs, and its uninstaller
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
# shellcheck disable=SC2317 # the stage_ functions run through vallorn_stages
set -euo pipefail
shopt -s inherit_errexit
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib/windows-qt.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib/wine.sh"

VALLORN_PACKAGES+=("${VALLORN_WINDOWS_PACKAGES[@]}")
win_build="$VALLORN_ROOT/build/windows"
win_dist="$win_build/dist"

# The qt stage: Qt, GoogleTest, and the links the windows presets follow.
stage_qt() {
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

# The windows presets run from the checkout, where CMakePresets.json is.
win_preset() {
    (cd "$VALLORN_ROOT" && "$@")
}

# The scheme library needs no Qt: it and its GoogleTest suite build and run
# without the Qt cache (the windows-scheme preset).
stage_scheme() {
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
# build_editor [PRESET]: windows (the default) or windows-release.
build_editor() {
    local preset="${1:-windows}"
    link_prefixes
    win_preset cmake --preset windows-host --log-level=WARNING
    win_preset cmake --build --preset windows-host --parallel "$win_jobs"
    local build="$win_build/editor"
    [ "$preset" = windows ] || build="$win_build/release"
    win_preset cmake --preset "$preset" --log-level=WARNING
    win_preset cmake --build --preset "$preset" --parallel "$win_jobs"
    rm -rf "$build/install"
    cmake --install "$build" >/dev/null
}

# Tests of the cross build under Wine (ctest ARGS... of the windows-test
# preset). The fixtures of the preset start the display and the Wine session;
# the end-to-end run and the package checks have displays of their own.
# run_tests [ARGS...]
run_tests() {
    local build="$win_build/editor"
    [ -f "$build/build.ninja" ] || {
        echo "No cross build in $build; run the editor stage first" >&2
        return 1
    }
    wine_layout
    [ "${#WINE_LAYOUT[@]}" -gt 0 ] ||
        echo "Note: this machine refuses to turn off address randomisation; a program may now and then fail to start under Wine" >&2
    win_preset ctest --preset windows-test --parallel "$win_jobs" "$@"
}

# The zip and the installer, made by CPack from the cross build
# (packaging/windows/package.cmake), and the scheme library's developer zip
# (library/windows-dev.cmake).
make_dist() {
    local build="$win_build/${1:-editor}" out="$win_build/cpack"
    [ -f "$build/CPackConfig.cmake" ] || {
        echo "dist: no cross build in $build; run the editor stage first" >&2
        return 1
    }
    rm -rf "$out" "$win_dist"
    cpack --config "$build/CPackConfig.cmake" -B "$out"
    # The scheme library's developer zip, beside the editor's.
    cpack --config "$build/CPackConfig-scheme-dev.cmake" -B "$out"
    mkdir -p "$win_dist"
    mv "$out"/*.zip "$out"/*-setup.exe "$win_dist/"
    du -h "$win_dist"/*
}

stage_packages() { vallorn_install_packages; }
stage_editor() { build_editor; }
stage_dist() { make_dist; }
stage_release() { build_editor windows-release && make_dist release; }
stage_test() { run_tests; }
stage_dist_check() { run_tests -L dist; }

vallorn_stages "packages qt editor test dist" "$@"; exit
