# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the posix thread
# model, which std::thread and Qt need). Used for Qt itself and, chain-loaded
# by Qt's own toolchain file, for our Windows build.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VALLORN_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VALLORN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VALLORN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VALLORN_MINGW_TRIPLE}-windres)

# Libraries and headers come from the mingw sysroot (and the prefixes callers
# add); programs run during the build are Linux ones.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${VALLORN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
