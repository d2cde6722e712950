# telvo_ext_test(name sources...): a test of the extension, history or
# notification code against the core library. Until the platform layer is in
# the build, TELVO_EXT_FAKE_PLATFORM=ON runs them against a small stand-in
# window registry; without either they are not built.
option(TELVO_EXT_FAKE_PLATFORM "extension tests with a stand-in window registry" OFF)
set(TELVO_EXT_SUPPORT ${CMAKE_SOURCE_DIR}/tests/core/extensions)

if(TARGET telvo_platform)
  set(TELVO_EXT_TESTS ON)
elseif(TELVO_EXT_FAKE_PLATFORM)
  set(TELVO_EXT_TESTS ON)
  if(NOT TARGET telvo_profile)
    add_subdirectory(${CMAKE_SOURCE_DIR}/platform/profile ${CMAKE_BINARY_DIR}/ext-fake-profile)
  endif()
else()
  set(TELVO_EXT_TESTS OFF)
endif()

function(telvo_ext_test name)
  if(TARGET telvo_platform)
    set(deps telvodll telvo_platform)
    set(extra)
    if(TARGET telvokit)
      list(APPEND deps telvokit)
    endif()
  else()
    set(deps telvodll telvo_profile ${CMAKE_DL_LIBS})
    set(extra ${TELVO_EXT_SUPPORT}/registryfake.cpp ${TELVO_EXT_SUPPORT}/corestubs.cpp)
  endif()
  telvo_add_test(${name} SOURCES ${ARGN} ${extra} DEPS ${deps})
  if(NOT TARGET telvo_platform)
    target_link_options(${name} PRIVATE -Wl,--unresolved-symbols=ignore-in-shared-libs)
  endif()
endfunction()
