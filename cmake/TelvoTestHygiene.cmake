# What every test gets: a home of its own inside the build folder (so no test
# writes launcher entries, keyrings or settings into the user's real one), a
# mark in its environment that every process it starts inherits, and a final
# check, after all of them, that none of those processes is left running.

set(TELVO_TEST_HOME ${CMAKE_BINARY_DIR}/test-home)
file(MAKE_DIRECTORY ${TELVO_TEST_HOME})

# For each add_test; telvo_add_test calls it.
function(telvo_test_hygiene name)
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
    "TELVO_TEST_RUN=${CMAKE_BINARY_DIR}" "HOME=${TELVO_TEST_HOME}"
    "XDG_DATA_HOME=${TELVO_TEST_HOME}/.local/share" "XDG_CONFIG_HOME=${TELVO_TEST_HOME}/.config"
    "XDG_CACHE_HOME=${TELVO_TEST_HOME}/.cache" "XDG_STATE_HOME=${TELVO_TEST_HOME}/.local/state")
  set_property(TEST ${name} APPEND PROPERTY FIXTURES_REQUIRED telvo_processes)
endfunction()

# Once, after every folder with tests: ctest runs it after the last of them,
# also under -j and when only some tests are picked.
function(telvo_check_tests_leave_nothing)
  if(NOT BUILD_TESTING)
    return()
  endif()
  add_test(NAME no_process_left_behind
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/support/leftovers.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(no_process_left_behind PROPERTIES FIXTURES_CLEANUP telvo_processes
    TIMEOUT 60)
endfunction()
