#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless; then
# runs the tests again under ASan and UBSan, the fuzz targets (scripts/fuzz.sh),
# and the Windows build with its tests under Wine (scripts/windows.sh).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

VALLORN_PACKAGES+=("${VALLORN_TEST_PACKAGES[@]}")
vallorn_install_packages
build="$VALLORN_ROOT/build/test"
vallorn_build "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVALLORN_BUILD_TESTS=ON

export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 600

# The later stages both run even when one fails, so one CI run reports both.
failed=()

# Sanitizer build of the whole suite, leak checks included. Left out: the
# end-to-end tests, which drive the real binary under Xvfb, the Wayland runs,
# which repeat suites that run here offscreen but load the compositor's client
# libraries, and the packaging checks, which look at metadata and at a package
# nobody ships with ASan in it.
asan="$VALLORN_ROOT/build/asan"
# intercept_tls_get_addr=0: GCC 12's runtime takes a dynamic TLS block whose
# address happens to sit 16 bytes into a page for one of glibc 2.19's, reads a
# bogus range from before it, and the leak checker's tracer dies scanning it
# after every test has passed. Which run hits it depends on where malloc put
# things. With it off, pointers held only in dynamic TLS go unscanned: that can
# report a leak that is none, never hide one.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
if ! { vallorn_build "$asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVALLORN_BUILD_TESTS=ON -DVALLORN_SANITIZE=ON &&
    ctest --test-dir "$asan" --output-on-failure --parallel "$(nproc)" --timeout 900 -LE 'e2e|packaging|wayland'; }; then
    failed+=("sanitizer tests")
fi
unset ASAN_OPTIONS UBSAN_OPTIONS

if ! "$VALLORN_ROOT/scripts/fuzz.sh"; then
    failed+=("fuzzing")
fi

# The Windows build: cross-compiled, every test run under Wine, then the zip
# and the installer made and tried (scripts/windows.sh). Its Qt is built once
# into a cache outside the checkout, which takes half an hour the first time.
if ! "$VALLORN_ROOT/scripts/windows.sh"; then
    failed+=("Windows build and tests")
fi

if [ "${#failed[@]}" -gt 0 ]; then
    echo "Failed: ${failed[*]}" >&2
    exit 1
fi
