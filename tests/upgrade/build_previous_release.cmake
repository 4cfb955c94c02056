# Builds the plugin of an earlier commit of this repository, and nothing else of it:
#   cmake -DGIT=git -DSOURCE=<repository> -DCOMMIT=<commit> -DBINARY=<folder> [-DWIN32_BUILD=ON]
#         -P build_previous_release.cmake
# The commit's tree is taken from the repository's history (git archive), so no worktree is
# registered; a build that is there already for the same commit is kept.
cmake_minimum_required(VERSION 3.25)

set(_stamp ${BINARY}/built-from)
if(WIN32_BUILD)
  set(_library ${BINARY}/build/bin/Corvalin.dll)
else()
  set(_library ${BINARY}/build/bin/libcorvalin.so)
endif()
if(EXISTS ${_stamp} AND EXISTS ${_library})
  file(READ ${_stamp} _built)
  if(_built STREQUAL COMMIT)
    message(STATUS "the plugin of ${COMMIT} is built: ${_library}")
    return()
  endif()
endif()

file(REMOVE_RECURSE ${BINARY})
file(MAKE_DIRECTORY ${BINARY}/src)
execute_process(COMMAND ${GIT} -C ${SOURCE} archive --format=tar --output=${BINARY}/src.tar ${COMMIT}
                RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "git archive of ${COMMIT} failed: is the repository's history there?")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${BINARY}/src.tar WORKING_DIRECTORY ${BINARY}/src
                RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "unpacking the tree of ${COMMIT} failed")
endif()
file(REMOVE ${BINARY}/src.tar)

set(_configure -S ${BINARY}/src -B ${BINARY}/build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVALIN_BUILD_TESTS=OFF
               -DCORVALIN_BUILD_DEVHOST=OFF)
if(WIN32_BUILD)
  list(APPEND _configure -DCMAKE_TOOLCHAIN_FILE=${BINARY}/src/cmake/toolchain-mingw-i686.cmake)
endif()
foreach(_step "${_configure}" "--build;${BINARY}/build;--target;corvalin;-j;4")
  execute_process(COMMAND ${CMAKE_COMMAND} ${_step} RESULT_VARIABLE _result OUTPUT_VARIABLE _output
                  ERROR_VARIABLE _output)
  if(NOT _result EQUAL 0)
    message(FATAL_ERROR "building the plugin of ${COMMIT} failed:\n${_output}")
  endif()
endforeach()
file(WRITE ${_stamp} ${COMMIT})
message(STATUS "built the plugin of ${COMMIT}: ${_library}")
