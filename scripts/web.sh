#!/usr/bin/env bash
# The web build: the scheme library compiled to WebAssembly with Debian's
# emscripten (the web preset, build/web), checked in Node against the native
# library.
#
#   scripts/web.sh [STAGE...]      (no stage: packages native wasm test)
#     packages  install emscripten and Node, and what the linux preset needs
#     native    build the linux preset's dump program (build/test), which the
#               test compares the module with
#     wasm      build the module: build/web/web/wasm/vallorn-scheme.js and .wasm
#     test      every file of the fuzz corpus and the codec's golden vectors
#               through both; any line that differs fails (ctest --preset web)
#
# The page over the module, built and served on 127.0.0.1:8080, will be the
# stages after test; there are none yet.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

VALLORN_PACKAGES+=("${VALLORN_TEST_PACKAGES[@]}" "${VALLORN_WEB_PACKAGES[@]}")

build_native() {
    (cd "$VALLORN_ROOT" &&
        cmake --preset linux --log-level=WARNING &&
        cmake --build --preset linux --target vallorn-scheme-dump --parallel "$(nproc)")
}

main() {
    case "${1:-}" in
        -h | --help)
            sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//'
            exit 0
            ;;
    esac

    local stages=("$@") stage
    [ "${#stages[@]}" -gt 0 ] || stages=(packages native wasm test)
    for stage in "${stages[@]}"; do
        case "$stage" in
            packages) vallorn_install_packages ;;
            native) build_native ;;
            wasm) vallorn_build web ;;
            test) vallorn_ctest web ;;
            *)
                echo "Unknown stage: $stage" >&2
                exit 2
                ;;
        esac
    done
}

# One line, read whole before it runs: editing this file during a run cannot
# feed the running shell the middle of the new text.
main "$@"; exit
