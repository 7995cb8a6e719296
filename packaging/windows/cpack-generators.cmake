# Read by cpack once for each generator. The zip holds one folder,
# <program>-<version>, and says which system it is for; the
# installer says it is one.
if(CPACK_GENERATOR STREQUAL "ZIP")
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
    set(CPACK_PACKAGING_INSTALL_PREFIX "/${CPACK_PACKAGE_FILE_NAME}")
    string(APPEND CPACK_PACKAGE_FILE_NAME "-windows-x86_64")
elseif(CPACK_GENERATOR STREQUAL "NSIS")
    string(APPEND CPACK_PACKAGE_FILE_NAME "-setup")
endif()
# The time strip stamps into each program and DLL, the same for both packages
# (package.cmake says why).
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    set(ENV{SOURCE_DATE_EPOCH} ${CPACK_VALLORN_STRIP_TIME})
endif()
