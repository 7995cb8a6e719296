# The build reads the icon sizes from the window facts header, so that it bakes
# and installs the sizes the generator draws.
function(vallorn_window_fact_sizes array out)
    file(STRINGS "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/include/windowfacts/windowfacts.h"
        line REGEX "${array}\\[\\] = {")
    if(NOT line MATCHES "{([0-9, ]+)}")
        message(FATAL_ERROR "windowfacts.h names no ${array}")
    endif()
    string(REPLACE ", " ";" sizes "${CMAKE_MATCH_1}")
    set(${out} "${sizes}" PARENT_SCOPE)
endfunction()

# The windows' captions and fixed sizes, for the scripts that find and check
# the windows: writes them to `out` as shell assignments (kSaveReportCaption
# becomes VALLORN_SAVE_REPORT_CAPTION, kSaveReportSize VALLORN_SAVE_REPORT_WIDTH
# and _HEIGHT), which bash sources and Python reads with shlex. The build
# configures again when the header changes.
function(vallorn_write_window_facts out)
    set(header "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/include/windowfacts/windowfacts.h")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${header}")
    file(STRINGS "${header}" lines REGEX "^constexpr (const char \\*k[A-Za-z]+Caption|Size k[A-Za-z]+Size)")
    set(content "# Written by the build from windowfacts.h.\n")
    foreach(line IN LISTS lines)
        if(line MATCHES "^constexpr const char \\*k([A-Za-z]+Caption) = \"([^\"]*)\";$")
            set(name "${CMAKE_MATCH_1}")
            set(value "${CMAKE_MATCH_2}")
            # A C escaped backslash stands for itself; no other escape is read here.
            string(REPLACE "\\\\" "" rest "${value}")
            if(rest MATCHES "\\\\")
                message(FATAL_ERROR "windowfacts.h: a caption with an escape other than \\\\: ${line}")
            endif()
            string(REPLACE "\\\\" "\\" value "${value}")
            string(REPLACE "'" "'\\''" value "${value}")
            set(assignments "@NAME@='${value}'\n")
        elseif(line MATCHES "^constexpr Size k([A-Za-z]+)Size{([0-9]+), ([0-9]+)};$")
            set(name "${CMAKE_MATCH_1}")
            set(assignments "@NAME@_WIDTH=${CMAKE_MATCH_2}\n@NAME@_HEIGHT=${CMAKE_MATCH_3}\n")
        else()
            message(FATAL_ERROR "windowfacts.h: a caption or size not on one plain line: ${line}")
        endif()
        string(REGEX REPLACE "([a-z0-9])([A-Z])" "\\1_\\2" name "${name}")
        string(TOUPPER "VALLORN_${name}" name)
        string(REPLACE "@NAME@" "${name}" assignments "${assignments}")
        string(APPEND content "${assignments}")
    endforeach()
    file(WRITE "${out}" "${content}")
endfunction()
