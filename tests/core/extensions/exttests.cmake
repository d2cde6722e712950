# telvo_ext_test(name sources...): a test of the extension, history or
# notification code against the core library and the platform layer.
set(TELVO_EXT_TESTS OFF)
if(TARGET telvo_platform)
  set(TELVO_EXT_TESTS ON)
endif()

function(telvo_ext_test name)
  set(deps telvodll telvo_platform telvo_test_support ${CMAKE_DL_LIBS})
  if(TARGET telvokit)
    list(APPEND deps telvokit)
  endif()
  telvo_add_test(${name} SOURCES ${ARGN} DEPS ${deps})
endfunction()
