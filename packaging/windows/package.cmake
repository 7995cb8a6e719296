# The Windows zip and installer, both made by CPack from one install tree:
# the two programs side by side, the Qt plugins they load, every DLL these
# need from Qt and the cross compiler's runtime, the licences and a README.
#   cpack --config <build>/CPackConfig.cmake
# writes <program>-<version>-windows-x86_64.zip and
# <program>-<version>-setup.exe (the program name is identity.cmake's).
set(vallorn_win_out ${PROJECT_BINARY_DIR}/packaging-windows)

# Qt looks for its plugins in folders beside the program: the Windows
# platform, the native style, and JPEG, the format of the side windows' pictures.
set(vallorn_win_plugins ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS})
file(GLOB vallorn_win_styles ${vallorn_win_plugins}/styles/*.dll)
install(FILES ${vallorn_win_plugins}/platforms/qwindows.dll DESTINATION platforms)
install(FILES ${vallorn_win_plugins}/imageformats/qjpeg.dll DESTINATION imageformats)
install(FILES ${vallorn_win_styles} DESTINATION styles)

# Where the DLLs come from: Qt's and the compiler runtime's folders. Each
# runtime package's licence travels with its DLLs.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/mingw-runtime-dlls.txt vallorn_win_runtime REGEX "^[^#]")
set(vallorn_win_dll_dirs ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS})
set(vallorn_win_runtime_packages)
include(${CMAKE_CURRENT_LIST_DIR}/runtime-package.cmake)
foreach(dll IN LISTS vallorn_win_runtime)
    vallorn_mingw_runtime_package(${dll} path package)
    get_filename_component(dir "${path}" DIRECTORY)
    list(APPEND vallorn_win_dll_dirs ${dir})
    list(APPEND vallorn_win_runtime_packages ${package})
endforeach()
list(REMOVE_DUPLICATES vallorn_win_dll_dirs)
list(REMOVE_DUPLICATES vallorn_win_runtime_packages)
# A DLL found in none of those folders must be one of Windows' own: the cross
# compiler has an import library for each of those.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libkernel32.a
    OUTPUT_VARIABLE vallorn_win_import_libs OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(vallorn_win_import_libs "${vallorn_win_import_libs}" DIRECTORY)
install(CODE "
set(VALLORN_DLL_DIRS \"${vallorn_win_dll_dirs}\")
set(VALLORN_DLL_LOOKUP \"${vallorn_win_out}/dll-lookup\")
set(VALLORN_RUNTIME_DLLS \"${vallorn_win_runtime}\")
set(VALLORN_IMPORT_LIBS \"${vallorn_win_import_libs}\")
set(VALLORN_OBJDUMP \"${CMAKE_OBJDUMP}\")
set(VALLORN_STRIP \"${CMAKE_STRIP}\")")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/bundle-dlls.cmake)

# Texts for Notepad: CRLF line ends.
function(vallorn_crlf from to)
    file(READ "${from}" text)
    string(REGEX REPLACE "\r*\n" "\r\n" text "${text}")
    file(WRITE "${to}" "${text}")
endfunction()
file(REMOVE_RECURSE ${vallorn_win_out}/licences)
vallorn_crlf(${CMAKE_CURRENT_LIST_DIR}/../copyright ${vallorn_win_out}/LICENSE.txt)
vallorn_crlf(/usr/share/doc/qt6-base-dev/copyright ${vallorn_win_out}/licences/Qt.txt)
vallorn_crlf(/usr/share/common-licenses/LGPL-3 ${vallorn_win_out}/licences/LGPL-3.txt)
vallorn_crlf(/usr/share/common-licenses/GPL-3 ${vallorn_win_out}/licences/GPL-3.txt)
foreach(pkg IN LISTS vallorn_win_runtime_packages)
    vallorn_crlf(/usr/share/doc/${pkg}/copyright ${vallorn_win_out}/licences/${pkg}.txt)
endforeach()
# The Qt DLLs are built from Debian's source package: the README names its version.
execute_process(COMMAND dpkg-query -W -f=\${source:Version} qt6-base-dev
    OUTPUT_VARIABLE VALLORN_QT_SOURCE_VERSION COMMAND_ERROR_IS_FATAL ANY)
# And the runtime DLLs it names, from their one list.
list(TRANSFORM vallorn_win_runtime REPLACE "\\.dll$" "" OUTPUT_VARIABLE VALLORN_RUNTIME_DLL_NAMES)
list(JOIN VALLORN_RUNTIME_DLL_NAMES ", " VALLORN_RUNTIME_DLL_NAMES)
configure_file(${CMAKE_CURRENT_LIST_DIR}/README.txt.in ${vallorn_win_out}/README.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${vallorn_win_out}/LICENSE.txt ${vallorn_win_out}/README.txt DESTINATION .)
install(DIRECTORY ${vallorn_win_out}/licences DESTINATION .)

set(CPACK_GENERATOR ZIP NSIS)
# The editor's files alone, in one installer: the scheme library's install
# components are packaged on their own (library/windows-dev.cmake).
set(CPACK_MONOLITHIC_INSTALL ON)
set(CPACK_PACKAGE_NAME ${VALLORN_PROGRAM})
set(CPACK_PACKAGE_VENDOR "${VALLORN_PUBLISHER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${VALLORN_HOMEPAGE_URL}")
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION})
# Each generator's file name (and the zip's one folder) is set per generator.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack-generators.cmake)
# As the Debian package does: no symbols, less than half the size. Each
# package strips its own copy of the tree, and strip stamps the time into every
# program and DLL: one time for both (SOURCE_DATE_EPOCH, as of configuring)
# keeps their files alike.
set(CPACK_STRIP_FILES ON)
string(TIMESTAMP CPACK_VALLORN_STRIP_TIME "%s" UTC)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/staged-times.cmake)
# The installer is this folder's NSIS.template.in, filled in by CPack.
set(CPACK_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
set(CPACK_NSIS_PACKAGE_NAME "${VALLORN_PRODUCT_NAME}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "${VALLORN_PRODUCT_NAME}")
# Apps lists what is under this key; its name never changes, so that a later
# version finds the one it replaces.
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY VallornSchemeEditor)
set(CPACK_NSIS_URL_INFO_ABOUT "${VALLORN_HOMEPAGE_URL}")
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/resources/icons/vallorn.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME ${VALLORN_PROGRAM}.exe)
include(CPack)

# The zip and the installer tried under Wine, as CTest tests (label dist).
if(VALLORN_BUILD_TESTS)
    add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/check ${PROJECT_BINARY_DIR}/packaging-windows-check)
endif()
