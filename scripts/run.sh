#!/usr/bin/env bash
# Installs what is missing, builds the editor (Release) and opens it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

vallorn_install_packages
build="$VALLORN_ROOT/build/release"
vallorn_build "$build" -DCMAKE_BUILD_TYPE=Release -DVALLORN_BUILD_TESTS=OFF
exec "$build/editor/vallorn-scheme-editor"
