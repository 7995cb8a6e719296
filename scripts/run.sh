#!/usr/bin/env bash
# Installs what is missing, builds the editor (Release) and opens it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

vallorn_install_packages
vallorn_build release
# shellcheck source=/dev/null
source "$VALLORN_ROOT/build/release/identity.env"
exec "$VALLORN_ROOT/build/release/editor/$VALLORN_PROGRAM"
