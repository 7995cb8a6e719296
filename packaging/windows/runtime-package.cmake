# vallorn_mingw_runtime_package(FILE PATH_VAR PACKAGE_VAR): where the cross
# compiler finds one of its runtime files (a DLL or a static archive), and
# the Debian package that owns it, whose licence travels with the file.
function(vallorn_mingw_runtime_package file path_var package_var)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${file}
        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
        message(FATAL_ERROR "The cross compiler does not know ${file}")
    endif()
    file(REAL_PATH "${path}" path)
    execute_process(COMMAND dpkg-query -S "${path}" OUTPUT_VARIABLE owner RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0 OR NOT owner MATCHES "^([^:, ]+):")
        message(FATAL_ERROR "No Debian package owns ${path}, so its licence is unknown")
    endif()
    set(${path_var} "${path}" PARENT_SCOPE)
    set(${package_var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
