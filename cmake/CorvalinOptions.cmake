# Compiler settings shared by every target of the project.

# Sources are UTF-8; narrow literals become code page 936 bytes in the binary, so chat texts,
# file, section and key names are plain readable literals. The execution charset is named
# GB18030, GBK's superset, which gives the same bytes for every character GBK holds: with
# GBK itself the C++20 standard headers do not compile (<chrono> holds "\u00b5s", and GBK has
# no micro sign). Only GCC re-encodes literals: in the clang builds (the fuzzers, the lock
# analysis) the plugin's texts and names stay UTF-8, as do the words the fuzz targets send it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-finput-charset=UTF-8 -fexec-charset=GB18030)
  set(CORVALIN_GBK_LITERALS ON)
else()
  add_compile_options(-finput-charset=UTF-8)
  set(CORVALIN_GBK_LITERALS OFF)
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

if(WIN32)
  add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE _WIN32_WINNT=0x0601)
  # Operators drop one file into the host: the C and C++ runtimes go inside it.
  add_link_options(-static -static-libgcc -static-libstdc++)
  # Release packages must be byte-identical between builds.
  add_link_options(-Wl,--no-insert-timestamp)
endif()
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)

set(CORVALIN_SANITIZE "" CACHE STRING "Sanitizers for the native build: address,undefined or thread")
if(CORVALIN_SANITIZE)
  add_compile_options(-fsanitize=${CORVALIN_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${CORVALIN_SANITIZE})
endif()

# The static checks' build (clang): the lock annotations are checked, and an ignored result
# of a function that reports one is an error.
option(CORVALIN_STATIC_CHECKS "Check lock annotations and ignored results as errors (clang)" OFF)
if(CORVALIN_STATIC_CHECKS)
  add_compile_options(-Wthread-safety -Werror=thread-safety -Werror=unused-result)
endif()
