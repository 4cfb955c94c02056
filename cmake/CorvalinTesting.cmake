# Test executables: one per subsystem, one CTest entry per executable, so that the Wine
# run starts one process per executable rather than one per test case.

if(NOT TARGET gtest_main)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # googletest's own warnings are not ours to fix.
  foreach(_t gtest gtest_main gmock gmock_main)
    target_compile_options(${_t} PRIVATE -w)
  endforeach()
endif()

set(CORVALIN_TEST_TIMEOUT 300 CACHE STRING "Seconds a test executable may run")

# corvalin_add_test(NAME SOURCES ... LIBS ... [TIMEOUT s] [LABELS ...])
function(corvalin_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} gmock gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT ${CORVALIN_TEST_TIMEOUT})
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# Tests that load the real plugin from bin/ share its data folder (bin/插件数据/Corvalin/),
# which the plugin derives from the executable's folder: they must not run at once.
function(corvalin_uses_plugin_data_folder name)
  set_tests_properties(${name} PROPERTIES RESOURCE_LOCK plugin_data_folder)
endfunction()
