#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

vallorn_install_packages
build="$VALLORN_ROOT/build/test"
vallorn_build "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVALLORN_BUILD_TESTS=ON

export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 600
