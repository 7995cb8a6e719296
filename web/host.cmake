# The programs of this machine that the web build runs or checks against,
# built from this same tree for this machine, without the emscripten
# toolchain, in a folder of the web build's own (build/web/host): the page
# facts the page is laid out from, the tool whose saves the page's must
# match, and the native dump program the module is compared with. Only
# those targets are built.
include(ExternalProject)

set(VALLORN_HOST_DIR "${CMAKE_BINARY_DIR}/host")
set(VALLORN_PAGE_FACTS "${VALLORN_HOST_DIR}/page-facts" CACHE INTERNAL "The page's layout.json and pictures")
set(VALLORN_SCHEME_TOOL "${VALLORN_HOST_DIR}/cli/vallorn-scheme" CACHE INTERNAL
    "The native vallorn-scheme, whose saves the page's must match")
set(VALLORN_SCHEME_DUMP "${VALLORN_HOST_DIR}/tests/web/vallorn-scheme-dump" CACHE INTERNAL
    "The native dump program, which the module is compared with")
set(VALLORN_NATIVE_WINDOW_FACTS "${VALLORN_HOST_DIR}/windowfacts.env" CACHE INTERNAL
    "The window facts as the native build writes them for scripts")

# Its steps' stamps live inside it, so that removing build/web/host alone
# makes it again from nothing.
ExternalProject_Add(vallorn-host
    PREFIX "${VALLORN_HOST_DIR}/steps"
    SOURCE_DIR "${PROJECT_SOURCE_DIR}"
    BINARY_DIR "${VALLORN_HOST_DIR}"
    CMAKE_ARGS
        -DCMAKE_BUILD_TYPE=Release
        -DVALLORN_BUILD_TESTS=ON
    BUILD_COMMAND "${CMAKE_COMMAND}" --build "${VALLORN_HOST_DIR}"
        --target vallorn-page-facts-json vallorn-scheme vallorn-scheme-dump
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS "${VALLORN_PAGE_FACTS}/layout.json" "${VALLORN_SCHEME_TOOL}" "${VALLORN_SCHEME_DUMP}"
    INSTALL_COMMAND ""
    USES_TERMINAL_CONFIGURE ON
    USES_TERMINAL_BUILD ON)
