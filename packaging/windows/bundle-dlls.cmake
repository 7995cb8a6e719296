# Install step of the Windows build (package.cmake passes the VALLORN_ values):
# copies beside the programs every DLL that they and the Qt plugins load from
# Qt or the compiler's runtime, and those these load in turn, found as Windows
# finds them; then strips the tree when the install strips.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
file(GLOB programs "${root}/*.exe")
file(GLOB plugins "${root}/*/*.dll")

# The lookup lowercases every DLL name, as Windows compares them without case;
# on this file system it would then miss Qt6Core.dll. It searches a folder of
# lowercase links instead, the first folder's DLL winning as in the search.
file(REMOVE_RECURSE "${VALLORN_DLL_LOOKUP}")
file(MAKE_DIRECTORY "${VALLORN_DLL_LOOKUP}")
foreach(dir IN LISTS VALLORN_DLL_DIRS)
    file(GLOB dlls "${dir}/*.dll")
    foreach(dll IN LISTS dlls)
        get_filename_component(name "${dll}" NAME)
        string(TOLOWER "${name}" name)
        if(NOT EXISTS "${VALLORN_DLL_LOOKUP}/${name}")
            file(CREATE_LINK "${dll}" "${VALLORN_DLL_LOOKUP}/${name}" SYMBOLIC)
        endif()
    endforeach()
endforeach()

set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
set(CMAKE_OBJDUMP "${VALLORN_OBJDUMP}")
file(GET_RUNTIME_DEPENDENCIES
    EXECUTABLES ${programs}
    MODULES ${plugins}
    DIRECTORIES "${VALLORN_DLL_LOOKUP}"
    PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-"
    POST_EXCLUDE_REGEXES ".*[/\\\\][Ss][Yy][Ss][Tt][Ee][Mm]32[/\\\\].*"
    RESOLVED_DEPENDENCIES_VAR found
    UNRESOLVED_DEPENDENCIES_VAR unfound)

# What no folder had must be one of Windows' own, which the cross compiler
# links through an import library.
set(missing)
foreach(dll IN LISTS unfound)
    string(REGEX REPLACE "\\.dll$" "" base "${dll}")
    if(NOT EXISTS "${VALLORN_IMPORT_LIBS}/lib${base}.a")
        list(APPEND missing ${dll})
    endif()
endforeach()
if(missing)
    message(FATAL_ERROR "The programs need ${missing}, which is in neither Qt's nor the runtime's folders, nor one of Windows' own")
endif()

set(bundled)
set(names)
foreach(dll IN LISTS found)
    file(REAL_PATH "${dll}" real)
    list(APPEND bundled "${real}")
    get_filename_component(name "${dll}" NAME)
    list(APPEND names "${name}")
endforeach()
# The README and the licences name these; they must really come along.
foreach(dll IN LISTS VALLORN_RUNTIME_DLLS)
    string(TOLOWER "${dll}" dll)
    list(FIND names "${dll}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "The programs do not load ${dll} any more: take it off packaging/windows/mingw-runtime-dlls.txt")
    endif()
endforeach()
file(INSTALL ${bundled} DESTINATION "${CMAKE_INSTALL_PREFIX}")

if(CMAKE_INSTALL_DO_STRIP)
    file(GLOB_RECURSE binaries "${root}/*.exe" "${root}/*.dll")
    foreach(file IN LISTS binaries)
        execute_process(COMMAND "${VALLORN_STRIP}" --strip-unneeded "${file}" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
endif()
