# The library's Debian packages, one to an install component, each made by
# cpack from a config file of its own that this writes into the build folder:
#   cpack --config <build>/library/CPackConfig-<package>.cmake -B <folder>
# The project's one include(CPack) is the editor's package, which stays as it
# is. Name, version, publisher and addresses are the editor's (project(),
# packaging/identity.cmake); the packages say they come from the editor's
# source, whose copyright and changelog they carry.

set(VALLORN_LIBRARY_RUNTIME_PACKAGE libvallorn-scheme${PROJECT_VERSION_MAJOR})
set(VALLORN_LIBRARY_DEV_PACKAGE libvallorn-scheme-dev)
set(VALLORN_LIBRARY_PYTHON_PACKAGE python3-vallorn-scheme)

# The changelog, compressed as Debian wants it: no name or time in the
# header, so that two builds give the same bytes.
find_program(VALLORN_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
    COMMAND ${VALLORN_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
    VERBATIM)
add_custom_target(vallorn_scheme_c_changelog ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)

# The runtime's control files beside the ones cpack writes. The symbols file
# is kept in the tree (a symbol's version is the one that brought it); the
# trigger has the system's loader cache updated; shlibs serves tools that
# read no symbols file.
set(control ${CMAKE_CURRENT_BINARY_DIR}/debian/${VALLORN_LIBRARY_RUNTIME_PACKAGE})
configure_file(debian/${VALLORN_LIBRARY_RUNTIME_PACKAGE}.symbols ${control}/symbols COPYONLY)
configure_file(debian/${VALLORN_LIBRARY_RUNTIME_PACKAGE}.triggers ${control}/triggers COPYONLY)
file(CONFIGURE OUTPUT ${control}/shlibs
    CONTENT "libvallorn-scheme ${PROJECT_VERSION_MAJOR} ${VALLORN_LIBRARY_RUNTIME_PACKAGE} (>= ${PROJECT_VERSION})\n")

set(about "The scheme library reads and writes the scheme files of the turn-based game
Vallorn exactly as the ${VALLORN_PRODUCT_NAME} does: it decodes a file's
game options and weapons, encodes them back over the old file's bytes, and
makes and reads the links that carry a scheme to the editor's web page.")

# vallorn_library_package(PACKAGE COMPONENT SECTION section SUMMARY text
#     DESCRIPTION text [ARCHITECTURE arch] [MULTIARCH value] [DEPENDS dep...]
#     [CONTROL file...] [PRE_BUILD script...])
function(vallorn_library_package package component)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "SECTION;SUMMARY;DESCRIPTION;ARCHITECTURE;MULTIARCH"
        "DEPENDS;CONTROL;PRE_BUILD")
    # Debian's documents: /usr/share/doc/<package>/copyright and changelog.gz.
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component} EXCLUDE_FROM_ALL)

    set(CPACK_GENERATOR DEB)
    set(CPACK_CMAKE_GENERATOR "${CMAKE_GENERATOR}")
    set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};${component};/")
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS "${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS}")
    set(CPACK_STRIP_FILES ON)
    set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME})
    set(CPACK_TOPLEVEL_TAG ${CMAKE_SYSTEM_NAME})
    set(CPACK_PACKAGE_NAME ${package})
    set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
    set(CPACK_PACKAGE_FILE_NAME ${package}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME})
    set(CPACK_PACKAGE_VENDOR "${VALLORN_PUBLISHER}")
    set(CPACK_PACKAGE_CONTACT "${VALLORN_PACKAGE_CONTACT}")
    set(CPACK_PACKAGE_HOMEPAGE_URL "${VALLORN_HOMEPAGE_URL}")
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${arg_SUMMARY}")
    set(CPACK_PACKAGE_DESCRIPTION "${about}\n\n${arg_DESCRIPTION}")
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SOURCE ${VALLORN_PROGRAM})
    set(CPACK_DEBIAN_PACKAGE_SECTION ${arg_SECTION})
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${arg_ARCHITECTURE})
    set(CPACK_DEBIAN_PACKAGE_MULTIARCH ${arg_MULTIARCH})
    string(JOIN ", " CPACK_DEBIAN_PACKAGE_DEPENDS ${arg_DEPENDS})
    set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${arg_CONTROL})
    # The control files 644 whatever their mode in the checkout.
    set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
    set(CPACK_PRE_BUILD_SCRIPTS ${arg_PRE_BUILD})

    string(CONCAT text "# Written by library/debian/packages.cmake: the Debian package ${package},\n"
        "# made by cpack --config <this file> -B <folder>.\n")
    foreach(name IN ITEMS GENERATOR CMAKE_GENERATOR INSTALL_CMAKE_PROJECTS PACKAGING_INSTALL_PREFIX
                          INSTALL_DEFAULT_DIRECTORY_PERMISSIONS STRIP_FILES SYSTEM_NAME TOPLEVEL_TAG
                          PACKAGE_NAME PACKAGE_VERSION PACKAGE_FILE_NAME PACKAGE_VENDOR PACKAGE_CONTACT
                          PACKAGE_HOMEPAGE_URL PACKAGE_DESCRIPTION_SUMMARY PACKAGE_DESCRIPTION
                          DEBIAN_FILE_NAME DEBIAN_PACKAGE_SOURCE DEBIAN_PACKAGE_SECTION
                          DEBIAN_PACKAGE_PRIORITY DEBIAN_PACKAGE_ARCHITECTURE DEBIAN_PACKAGE_MULTIARCH
                          DEBIAN_PACKAGE_DEPENDS
                          DEBIAN_PACKAGE_CONTROL_EXTRA DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION
                          PRE_BUILD_SCRIPTS)
        if(NOT "${CPACK_${name}}" STREQUAL "")
            string(APPEND text "set(CPACK_${name} [==[${CPACK_${name}}]==])\n")
        endif()
    endforeach()
    set(config ${CMAKE_CURRENT_BINARY_DIR}/CPackConfig-${package}.cmake)
    file(GENERATE OUTPUT ${config} CONTENT "${text}")
    # For the tests, which make the packages.
    set_property(GLOBAL APPEND PROPERTY VALLORN_LIBRARY_CPACK_CONFIGS ${config})
endfunction()

# The runtime's files are the same on every architecture but for the
# library in its multiarch folder, so one of each can be installed at once:
# Multi-Arch: same. A CPack that knows CPACK_DEBIAN_PACKAGE_MULTIARCH writes
# the field; Debian 12's (CMake 3.25) does not know it and leaves it out.
vallorn_library_package(${VALLORN_LIBRARY_RUNTIME_PACKAGE} scheme-runtime
    SECTION libs
    MULTIARCH same
    SUMMARY "library for the scheme files of the game Vallorn"
    DESCRIPTION "This package holds the shared library, libvallorn-scheme.so.${PROJECT_VERSION_MAJOR}."
    CONTROL ${control}/symbols ${control}/triggers ${control}/shlibs
    PRE_BUILD ${CMAKE_CURRENT_SOURCE_DIR}/debian/shlibdeps.cmake)
set(exact "${VALLORN_LIBRARY_RUNTIME_PACKAGE} (= ${PROJECT_VERSION})")
vallorn_library_package(${VALLORN_LIBRARY_DEV_PACKAGE} scheme-dev
    SECTION libdevel
    SUMMARY "library for the scheme files of the game Vallorn - development files"
    DESCRIPTION "This package holds what a C or C++ program is built with: the header
vallorn/scheme.h, the pkg-config file vallorn-scheme and the CMake package
VallornScheme (find_package(VallornScheme) gives the target Vallorn::scheme)."
    DEPENDS ${exact})
vallorn_library_package(${VALLORN_LIBRARY_PYTHON_PACKAGE} scheme-python
    SECTION python
    ARCHITECTURE all
    SUMMARY "Python 3 module for the scheme files of the game Vallorn"
    DESCRIPTION "This package holds the Python 3 module vallorn_scheme, which calls the
shared library through ctypes."
    DEPENDS python3 ${exact})
