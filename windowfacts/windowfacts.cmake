# The build reads the icon sizes from the window facts header, so that it bakes
# and installs the sizes the generator draws.
function(vallorn_window_fact_sizes array out)
    file(STRINGS "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/include/windowfacts/windowfacts.h" line REGEX "${array}\\[\\] = {")
    if(NOT line MATCHES "{([0-9, ]+)}")
        message(FATAL_ERROR "windowfacts.h names no ${array}")
    endif()
    string(REPLACE ", " ";" sizes "${CMAKE_MATCH_1}")
    set(${out} "${sizes}" PARENT_SCOPE)
endfunction()

# One Size of the header, such as kBackgroundSize, as its width and height.
function(vallorn_window_fact_size name width height)
    file(STRINGS "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/include/windowfacts/windowfacts.h" line REGEX "^constexpr Size ${name}{")
    if(NOT line MATCHES "{([0-9]+), ([0-9]+)}")
        message(FATAL_ERROR "windowfacts.h names no ${name}")
    endif()
    set(${width} ${CMAKE_MATCH_1} PARENT_SCOPE)
    set(${height} ${CMAKE_MATCH_2} PARENT_SCOPE)
endfunction()

# One plain text of the header, such as kSchemeExtension.
function(vallorn_window_fact_text name out)
    file(STRINGS "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/include/windowfacts/windowfacts.h" line
        REGEX "^constexpr const char \\*${name} = ")
    if(NOT line MATCHES "= \"([^\"\\]*)\"")
        message(FATAL_ERROR "windowfacts.h names no plain text ${name}")
    endif()
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# The windows' texts, sizes and boxes and the credits' addresses, for the
# scripts that find, check and click the windows: writes them to `out` as shell
# assignments, which bash sources and Python reads with shlex. A name follows
# the header's: kSaveReportCaption becomes VALLORN_SAVE_REPORT_CAPTION,
# kSaveReportSize VALLORN_SAVE_REPORT_WIDTH and _HEIGHT, kReportOkBox
# VALLORN_REPORT_OK_BOX ("left top width height"), and the credits'
# addresses VALLORN_CREDIT_ADDRESSES, one word each. The build configures again
# when the header changes.
function(vallorn_write_window_facts out)
    set(header "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/include/windowfacts/windowfacts.h")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${header}")
    file(STRINGS "${header}" lines REGEX "^(constexpr (const char \\*|Size |Box )k|    {\")")
    set(content "# Written by the build from windowfacts.h.\n")
    set(addresses)
    foreach(line IN LISTS lines)
        if(line MATCHES "^constexpr const char \\*k([A-Za-z]+) = \"([^\"]*)\";$")
            set(name "${CMAKE_MATCH_1}")
            set(value "${CMAKE_MATCH_2}")
            # A C escaped backslash stands for itself; no other escape is read here.
            string(REPLACE "\\\\" "" rest "${value}")
            if(rest MATCHES "\\\\")
                message(FATAL_ERROR "windowfacts.h: a text with an escape other than \\\\: ${line}")
            endif()
            string(REPLACE "\\\\" "\\" value "${value}")
            string(REPLACE "'" "'\\''" value "${value}")
            set(assignments "@NAME@='${value}'\n")
        elseif(line MATCHES "^constexpr Size k([A-Za-z]+)Size{([0-9]+), ([0-9]+)};$")
            set(name "${CMAKE_MATCH_1}")
            set(assignments "@NAME@_WIDTH=${CMAKE_MATCH_2}\n@NAME@_HEIGHT=${CMAKE_MATCH_3}\n")
        elseif(line MATCHES "^constexpr Box k([A-Za-z]+){([0-9]+), ([0-9]+), ([0-9]+), ([0-9]+)};$")
            set(name "${CMAKE_MATCH_1}")
            set(assignments "@NAME@='${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4} ${CMAKE_MATCH_5}'\n")
        elseif(line MATCHES "^    {\"[^\"]*\", \"[^\"]*\", \"([^\" ']+)\", {")
            list(APPEND addresses "${CMAKE_MATCH_1}")
            continue()
        else()
            message(FATAL_ERROR "windowfacts.h: a text, size, box or credit not on one plain line: ${line}")
        endif()
        string(REGEX REPLACE "([a-z0-9])([A-Z])" "\\1_\\2" name "${name}")
        string(TOUPPER "VALLORN_${name}" name)
        string(REPLACE "@NAME@" "${name}" assignments "${assignments}")
        string(APPEND content "${assignments}")
    endforeach()
    if(NOT addresses)
        message(FATAL_ERROR "windowfacts.h: no credits")
    endif()
    list(JOIN addresses " " addresses)
    string(APPEND content "VALLORN_CREDIT_ADDRESSES='${addresses}'\n")
    file(WRITE "${out}" "${content}")
endfunction()
