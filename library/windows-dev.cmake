# The developer zip for Windows, vallorn-scheme-dev-<version>-windows-x86_64.zip:
# one folder with the DLL (bin/), its import library and a .def file for
# other linkers (lib/, beside the pkg-config and CMake files), the header,
# and the licences, ours and those of the compiler runtime linked into the
# DLL. Made by cpack from its own configuration:
#   cpack --config <build>/CPackConfig-scheme-dev.cmake
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/vallorn-scheme.def DESTINATION ${VALLORN_LIBRARY_LIBDIR}
    COMPONENT scheme-dev EXCLUDE_FROM_ALL)

# Texts for Notepad: CRLF line ends.
set(licences ${CMAKE_CURRENT_BINARY_DIR}/licences)
file(REMOVE_RECURSE ${licences})
function(vallorn_dev_crlf from to)
    file(READ "${from}" text)
    string(REGEX REPLACE "\r*\n" "\r\n" text "${text}")
    file(WRITE "${to}" "${text}")
endfunction()
vallorn_dev_crlf(${PROJECT_SOURCE_DIR}/packaging/copyright ${licences}/LICENSE.txt)
# The runtime's static archives and the Debian packages they come from.
include(${PROJECT_SOURCE_DIR}/packaging/windows/runtime-package.cmake)
foreach(archive libstdc++.a libgcc.a libgcc_eh.a libwinpthread.a)
    vallorn_mingw_runtime_package(${archive} path package)
    vallorn_dev_crlf(/usr/share/doc/${package}/copyright ${licences}/licences/${package}.txt)
endforeach()
install(FILES ${licences}/LICENSE.txt DESTINATION . COMPONENT scheme-dev EXCLUDE_FROM_ALL)
install(DIRECTORY ${licences}/licences DESTINATION . COMPONENT scheme-dev EXCLUDE_FROM_ALL)

set(config ${PROJECT_BINARY_DIR}/CPackConfig-scheme-dev.cmake)
file(WRITE ${config} "# Written by library/windows-dev.cmake.
set(CPACK_GENERATOR ZIP)
set(CPACK_INSTALL_CMAKE_PROJECTS
    \"${PROJECT_BINARY_DIR};${PROJECT_NAME};scheme-runtime;/\"
    \"${PROJECT_BINARY_DIR};${PROJECT_NAME};scheme-dev;/\")
set(CPACK_PACKAGE_NAME vallorn-scheme-dev)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION \"The scheme library of ${VALLORN_PRODUCT_NAME} for other programs\")
set(CPACK_PACKAGE_FILE_NAME vallorn-scheme-dev-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/windows/staged-times.cmake)
set(CPACK_CMAKE_GENERATOR \"${CMAKE_GENERATOR}\")
")
