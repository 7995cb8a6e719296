#!/usr/bin/env bash
# The web build: the scheme library compiled to WebAssembly with Debian's
# emscripten (the web preset, build/web), checked in Node against the native
# library, and the editor as a static web page over it, tested in three
# browser engines: Chromium, Firefox and WebKit.
#
#   scripts/web.sh [STAGE...]      (no stage: packages native wasm page test browser)
#     packages  install emscripten, Node, Chromium, Firefox ESR and WebKit's
#               WebDriver, and what the linux preset needs
#     native    build the web preset's own native programs (build/web/host): the
#               dump program and tool the tests compare with, and the page's
#               layout read off the desktop's windows (build/web/host/page-facts)
#     wasm      npm ci (web/node_modules) once per lock file, then build the
#               module, build/web/web/wasm/vallorn-scheme.js and .wasm, and the npm
#               package, build/web/library/npm/vallorn-scheme-VERSION.tgz
#     page      the same npm ci, then bundle the page into build/web/page:
#               index.html, editor.js, vallorn-scheme.wasm, pictures/ (and its
#               library wrapper for Node, which the next stage uses)
#     test      every file of the fuzz corpus and the codec's golden vectors
#               through both, and through the npm package installed in a
#               scratch Node project; any line that differs fails
#     browser   the page's tests: each case in each engine (web_page_CASE_ENGINE):
#               Chromium and Firefox headless, WebKit's MiniBrowser on a
#               private Xvfb display; the app's own (web_app_CASE) and the
#               quality checks (tests/web/quality.mjs) in Chromium; the npm
#               package in each engine (web_npm_ENGINE)
#     serve     install what is missing, build the native programs, the module
#               and the page from nothing, and serve it on
#               http://127.0.0.1:8080/ until Ctrl+C (not among the default stages)
# shellcheck disable=SC2317 # the stage_ functions run through vallorn_stages
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

VALLORN_PACKAGES+=("${VALLORN_TEST_PACKAGES[@]}" "${VALLORN_WEB_PACKAGES[@]}")

# npm, which the web preset packs the npm package with, and the page's
# stage fills web/node_modules with.
web_npm() {
    if ! command -v npm >/dev/null 2>&1; then
        VALLORN_PACKAGES=(npm)
        vallorn_install_packages
    fi
}

# The exact versions of web/package-lock.json, into web/node_modules: the
# page's bundler, the TypeScript compiler the npm package is built with, and
# the test tools. Once per version of the lock file.
web_node_modules() {
    web_npm
    local web="$VALLORN_ROOT/web"
    if ! cmp -s "$web/package-lock.json" "$web/node_modules/.vallorn-installed-lock.json"; then
        (cd "$web" && npm ci --no-audit --no-fund --loglevel=error)
        cp "$web/package-lock.json" "$web/node_modules/.vallorn-installed-lock.json"
    fi
}

stage_native() {
    web_npm
    (cd "$VALLORN_ROOT" &&
        cmake --preset web --log-level=WARNING &&
        cmake --build --preset web --target vallorn-host --parallel "$(nproc)")
}

stage_page() {
    web_node_modules
    (cd "$VALLORN_ROOT" &&
        cmake --preset web --log-level=WARNING &&
        cmake --build --preset web --target vallorn-page --parallel "$(nproc)")
}

# Static files need nothing but a file server; Python's is on every Debian.
stage_serve() {
    vallorn_install_packages
    stage_native
    stage_wasm
    stage_page
    echo "Serving build/web/page on http://127.0.0.1:8080/ (Ctrl+C ends it)"
    python3 -m http.server 8080 --bind 127.0.0.1 --directory "$VALLORN_ROOT/build/web/page"
}

stage_packages() { vallorn_install_packages; }
stage_wasm() {
    web_node_modules
    vallorn_build web
}
stage_test() { vallorn_ctest web -R '^web_scheme'; }
stage_browser() { vallorn_ctest web -R '^web_(page|app|quality|npm)'; }

vallorn_stages "packages native wasm page test browser" "$@"; exit
