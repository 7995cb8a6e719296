# Fixtures: what tests need running around them (a display, the accessibility
# bus, a compositor, the Wine session, WebKit's WebDriver), started by a setup test and stopped by
# a cleanup test, so that `ctest -R name` starts what that one test needs.
# A fixture's state, its logs and the env file its tests read, is in
# fixtures/NAME in the binary folder that includes this (fixture.sh here).
set(VALLORN_FIXTURE_DIR "${CMAKE_CURRENT_BINARY_DIR}/fixtures")
set(VALLORN_FIXTURE_ENV "${CMAKE_CURRENT_LIST_DIR}/fixture-env.sh")

# vallorn_add_fixture(NAME KIND [ARGS...] [REQUIRES FIXTURE...] [LABELS LABEL...]):
# the tests NAME.start and NAME.stop. REQUIRES: fixtures this one runs in
# (the display it uses). LABELS: those of the tests that use it, so that a run
# that leaves those tests out leaves it out too.
function(vallorn_add_fixture name kind)
    cmake_parse_arguments(ARG "" "" "REQUIRES;LABELS" ${ARGN})
    set(script "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/fixture.sh")
    set(state "${VALLORN_FIXTURE_DIR}/${name}")
    add_test(NAME ${name}.start COMMAND bash ${script} start ${kind} ${state} ${ARG_UNPARSED_ARGUMENTS})
    add_test(NAME ${name}.stop COMMAND bash ${script} stop ${kind} ${state})
    set_tests_properties(${name}.start PROPERTIES FIXTURES_SETUP ${name} TIMEOUT 300)
    set_tests_properties(${name}.stop PROPERTIES FIXTURES_CLEANUP ${name} TIMEOUT 60)
    if(ARG_REQUIRES)
        set_tests_properties(${name}.start ${name}.stop PROPERTIES FIXTURES_REQUIRED "${ARG_REQUIRES}")
    endif()
    if(ARG_LABELS)
        set_tests_properties(${name}.start ${name}.stop PROPERTIES LABELS "${ARG_LABELS}")
    endif()
endfunction()

# vallorn_use_fixtures(TEST FIXTURE...): TEST runs while the fixtures do, and
# finds them through VALLORN_FIXTURES (read by support/fixture-env.sh).
function(vallorn_use_fixtures test)
    list(TRANSFORM ARGN PREPEND "${VALLORN_FIXTURE_DIR}/" OUTPUT_VARIABLE dirs)
    list(JOIN dirs ":" dirs)
    set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED ${ARGN})
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "VALLORN_FIXTURES=${dirs}")
endfunction()
