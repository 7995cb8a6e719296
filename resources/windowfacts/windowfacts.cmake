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
