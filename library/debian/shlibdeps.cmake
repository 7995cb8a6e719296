# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) once the runtime package's files are
# staged: its Depends, which dpkg-shlibdeps finds from the libraries the
# shared library loads. CPack's own call (CPACK_DEBIAN_PACKAGE_SHLIBDEPS)
# would also write ldconfig into a postinst and a postrm, which Debian has
# replaced by the ldconfig trigger the package activates.
find_program(VALLORN_DPKG_SHLIBDEPS dpkg-shlibdeps REQUIRED)
file(GLOB_RECURSE libraries LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*.so.*")
list(FILTER libraries EXCLUDE REGEX "\\.so\\.[0-9]+$") # the SONAME links
if(NOT libraries)
    message(FATAL_ERROR "no shared library staged in ${CPACK_TEMPORARY_DIRECTORY}")
endif()
# dpkg-shlibdeps runs where a debian/control is, and knows the package's
# folder by its DEBIAN; neither may land in the package.
set(work "${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}-shlibdeps")
set(marker "${CPACK_TEMPORARY_DIRECTORY}/DEBIAN")
if(EXISTS "${marker}")
    message(FATAL_ERROR "${marker} is there before dpkg-shlibdeps")
endif()
file(REMOVE_RECURSE "${work}")
file(WRITE "${work}/debian/control" "")
file(MAKE_DIRECTORY "${marker}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${VALLORN_DPKG_SHLIBDEPS} -O ${libraries}
    WORKING_DIRECTORY "${work}"
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
file(REMOVE_RECURSE "${work}" "${marker}")
if(NOT rc EQUAL 0 OR NOT out MATCHES "shlibs:Depends=([^\n]+)")
    message(FATAL_ERROR "dpkg-shlibdeps failed (${rc}): ${err}${out}")
endif()
set(found "${CMAKE_MATCH_1}")
if(err)
    message(WARNING "dpkg-shlibdeps: ${err}")
endif()
if(CPACK_DEBIAN_PACKAGE_DEPENDS)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${found}")
else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${found}")
endif()
message(STATUS "${CPACK_PACKAGE_NAME} depends on ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
