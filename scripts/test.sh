#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless; then
# runs the tests again under ASan and UBSan, the shared library's threads under
# TSan, the fuzz targets (scripts/fuzz.sh),
# the whole suite on Debian 13 in a chroot (scripts/debian13.sh), the Windows
# build with its tests under Wine (scripts/windows.sh), the WebAssembly build
# with its tests in Node (scripts/web.sh), and two release builds compared
# byte for byte (ctest --preset reproducible).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

VALLORN_PACKAGES+=("${VALLORN_TEST_PACKAGES[@]}" "${VALLORN_REPRODUCIBLE_PACKAGES[@]}")
vallorn_install_packages
# The linux preset (build/test): offscreen, except the tests that start, as
# ctest fixtures, the X server, compositor or accessibility bus they need.
vallorn_build linux
vallorn_ctest linux

# The later stages each run even when another fails, so one CI run reports them all.
failed=()

# Sanitizer build of the whole suite, leak checks included (the asan preset,
# build/asan). Left out: the end-to-end tests, which drive the real binary
# under Xvfb, the Wayland runs, which repeat suites that run here offscreen but
# load the compositor's client libraries, and the packaging checks, which look
# at metadata and at a package nobody ships with ASan in it.
# The preset's ASAN_OPTIONS turn off intercept_tls_get_addr: GCC 12's runtime
# can take a dynamic TLS block for one laid out as glibc 2.19 did, and the leak
# checker's tracer then dies scanning a bogus range after every test has
# passed. Pointers held only in dynamic TLS go unscanned: that can report a
# leak that is none, never hide one.
if ! { vallorn_build asan && vallorn_ctest asan; }; then
    failed+=("sanitizer tests")
fi

# The shared scheme library and a C program calling it from eight threads at
# once, both under ThreadSanitizer (the tsan preset, build/tsan).
if ! { vallorn_build tsan && vallorn_ctest tsan; }; then
    failed+=("thread sanitizer tests")
fi

if ! "$VALLORN_ROOT/scripts/fuzz.sh"; then
    failed+=("fuzzing")
fi

# The Windows build: cross-compiled, every test run under Wine, then the zip
# and the installer made and tried (scripts/windows.sh). Its Qt is built once
# into a cache outside the checkout, which takes half an hour the first time.
if ! "$VALLORN_ROOT/scripts/windows.sh"; then
    failed+=("Windows build and tests")
fi

# The scheme library as WebAssembly, checked in Node against the native
# library on the fuzz corpus and the codec's golden vectors (scripts/web.sh).
if ! "$VALLORN_ROOT/scripts/web.sh"; then
    failed+=("web build and tests")
fi

# The next Debian, with its own Qt and compiler: the linux preset built and
# run in a chroot (made once into a cache outside the checkout). A chroot
# needs root: a user runs it through sudo when sudo asks no password, and is
# told when it cannot run.
if [ "$(id -u)" -eq 0 ]; then
    debian13=("$VALLORN_ROOT/scripts/debian13.sh")
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    debian13=(sudo "$VALLORN_ROOT/scripts/debian13.sh")
else
    debian13=()
    echo "Debian 13: not run; its chroot needs root or sudo without a password" >&2
fi
if [ "${#debian13[@]}" -gt 0 ] && ! "${debian13[@]}"; then
    failed+=("Debian 13 build and tests")
fi

# Two release builds of this commit, in two clones, compared byte for byte;
# after the Windows build, whose cached Qt they use.
if ! vallorn_ctest reproducible; then
    failed+=("reproducible release")
fi

if [ "${#failed[@]}" -gt 0 ]; then
    echo "Failed: ${failed[*]}" >&2
    exit 1
fi
