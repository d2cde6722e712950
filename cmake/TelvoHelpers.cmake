# Shared settings for every target, so all of them build alike.

include(${CMAKE_CURRENT_LIST_DIR}/TelvoTestHygiene.cmake)

# Headers made at configure time (telvo/version.h).
set(TELVO_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)

set(TELVO_SANITIZE "" CACHE STRING
  "address (ASan+UBSan), thread (TSan) or fuzzer (libFuzzer coverage with ASan+UBSan, clang)")

add_library(telvo_warnings INTERFACE)
target_compile_options(telvo_warnings INTERFACE -Wall -Wextra
  $<$<BOOL:${TELVO_WERROR}>:-Werror>)

if(TELVO_SANITIZE STREQUAL "address")
  target_compile_options(telvo_warnings INTERFACE -fsanitize=address,undefined
    -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(telvo_warnings INTERFACE -fsanitize=address,undefined)
elseif(TELVO_SANITIZE STREQUAL "thread")
  target_compile_options(telvo_warnings INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(telvo_warnings INTERFACE -fsanitize=thread)
elseif(TELVO_SANITIZE STREQUAL "fuzzer")
  # Every library is instrumented, so the fuzzers see coverage of the code they
  # reach and not only of their harness; the harnesses add the fuzzer's main.
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TELVO_SANITIZE=fuzzer needs clang")
  endif()
  target_compile_options(telvo_warnings INTERFACE -fsanitize=fuzzer-no-link,address,undefined
    -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(telvo_warnings INTERFACE -fsanitize=address,undefined)
elseif(NOT TELVO_SANITIZE STREQUAL "")
  message(FATAL_ERROR "TELVO_SANITIZE must be empty, address or thread")
endif()

# Optimised builds are hardened as Debian builds its packages (dpkg-buildflags
# with hardening=+all, and the stack-clash and control-flow protection newer
# releases add): stack protector, _FORTIFY_SOURCE (3: sizes known only at run
# time are checked too), format checks, RELRO and immediate binding; PIE comes
# with position-independent code. Sanitizer and fuzzing builds bring their own
# instrumentation instead.
option(TELVO_HARDENING "Harden optimised builds like Debian packages" ON)
if(TELVO_HARDENING AND TELVO_SANITIZE STREQUAL "")
  include(CheckCXXCompilerFlag)
  set(_telvo_optimised $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
  target_compile_options(telvo_warnings INTERFACE -fstack-protector-strong -Wformat
    -Werror=format-security $<${_telvo_optimised}:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3>)
  foreach(_flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "TELVO_HAS${_flag}" _known)
    check_cxx_compiler_flag(${_flag} ${_known})
    if(${_known})
      target_compile_options(telvo_warnings INTERFACE ${_flag})
    endif()
  endforeach()
  target_link_options(telvo_warnings INTERFACE -Wl,-z,relro -Wl,-z,now)
endif()

# For a small module without a buffer on the stack "strong" guards nothing and
# leaves it looking unprotected to hardening-check: every function of its
# sources gets the guard instead (source options come after the target's).
function(telvo_guard_every_function target)
  if(TELVO_HARDENING AND TELVO_SANITIZE STREQUAL "")
    get_target_property(_sources ${target} SOURCES)
    set_source_files_properties(${_sources} TARGET_DIRECTORY ${target}
      PROPERTIES COMPILE_OPTIONS -fstack-protector-all)
  endif()
endfunction()

# telvo_add_library(name STATIC|SHARED|OBJECT|MODULE SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
function(telvo_add_library name kind)
  cmake_parse_arguments(ARG "" "OUTPUT_NAME" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} ${kind} ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR}
    ${TELVO_GENERATED_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS} telvo_warnings)
  if(ARG_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT_NAME})
  endif()
  if(kind STREQUAL "SHARED" OR kind STREQUAL "MODULE")
    set_target_properties(${name} PROPERTIES C_VISIBILITY_PRESET default)
  endif()
endfunction()

# telvo_add_executable(name SOURCES ... [DEPS ...])
function(telvo_add_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR}
    ${TELVO_GENERATED_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} telvo_warnings)
endfunction()

# telvo_add_test(name SOURCES ... [DEPS ...] [LABELS ...] [QT])
# GoogleTest-based; QT tests run on the offscreen platform.
function(telvo_add_test name)
  cmake_parse_arguments(ARG "QT" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR}
    ${CMAKE_SOURCE_DIR}/tests ${TELVO_GENERATED_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main
    telvo_warnings Threads::Threads)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TELVO_TEST_BIN=${CMAKE_BINARY_DIR}/bin;TELVO_SOURCE_DIR=${CMAKE_SOURCE_DIR};LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan.supp;TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/tsan.supp;DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/telvo-tests-use-a-private-bus")
  telvo_test_hygiene(${name})
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()

# Adds every direct subfolder of the current folder that has a CMakeLists.txt.
macro(telvo_add_subfolders)
  file(GLOB _telvo_children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _telvo_children)
  foreach(_child ${_telvo_children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
endmacro()
