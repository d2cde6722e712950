# Runs lupdate over copies of the .ts files and fails when it changed them:
# a text was added, changed or removed in the code without the catalogues,
# or lupdate could not read a text (its warnings fail too).
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
foreach(_language en ${LANGUAGES})
  file(COPY ${SOURCE_DIR}/translations/telvo_${_language}.ts DESTINATION ${WORK_DIR})
endforeach()

function(run_lupdate)
  execute_process(COMMAND ${LUPDATE} ${OPTIONS} ${ARGN}
    WORKING_DIRECTORY ${SOURCE_DIR}
    RESULT_VARIABLE _result OUTPUT_VARIABLE _output ERROR_VARIABLE _errors)
  if(NOT _result EQUAL 0)
    message(FATAL_ERROR "lupdate failed (${_result}):\n${_output}${_errors}")
  endif()
  if(_errors MATCHES "[Ww]arning|[Ee]rror|[Qq]ualifying|[Ii]gnoring|[Dd]iscarding")
    message(FATAL_ERROR "lupdate could not read every text:\n${_errors}")
  endif()
endfunction()

set(_translated)
foreach(_language ${LANGUAGES})
  list(APPEND _translated ${WORK_DIR}/telvo_${_language}.ts)
endforeach()
run_lupdate(${SOURCES} -ts ${_translated})
# English is the source: its catalogue keeps only the plural forms
run_lupdate(-pluralonly ${SOURCES} -ts ${WORK_DIR}/telvo_en.ts)

set(_stale)
foreach(_language en ${LANGUAGES})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
    ${SOURCE_DIR}/translations/telvo_${_language}.ts ${WORK_DIR}/telvo_${_language}.ts
    RESULT_VARIABLE _different)
  if(_different)
    list(APPEND _stale telvo_${_language}.ts)
    execute_process(COMMAND diff -u ${SOURCE_DIR}/translations/telvo_${_language}.ts
      ${WORK_DIR}/telvo_${_language}.ts)
  endif()
endforeach()
if(_stale)
  message(FATAL_ERROR "${_stale} not in step with the code (diff above); run "
                      "`cmake --build build --target telvo_update_translations`, then translate")
endif()
message(STATUS "translations in step")
