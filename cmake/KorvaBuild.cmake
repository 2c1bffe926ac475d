# Shared build rules: warnings, sanitizers, and the helpers that add modules,
# tests and benchmarks.

set(KORVA_WARNINGS -Wall -Wextra -Werror=return-type)
# g++ 12 at -O2 reports -Wrestrict inside std::string concatenation where no
# overlap can happen (a known false positive of that compiler release).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12 AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND KORVA_WARNINGS -Wno-restrict)
endif()
set(KORVA_SANITIZE_FLAGS "")
if(KORVA_SANITIZE)
  foreach(s IN LISTS KORVA_SANITIZE)
    list(APPEND KORVA_SANITIZE_FLAGS -fsanitize=${s})
  endforeach()
  list(APPEND KORVA_SANITIZE_FLAGS -fno-omit-frame-pointer)
  if("undefined" IN_LIST KORVA_SANITIZE)
    list(APPEND KORVA_SANITIZE_FLAGS -fno-sanitize-recover=undefined)
  endif()
  add_compile_options(${KORVA_SANITIZE_FLAGS})
  add_link_options(${KORVA_SANITIZE_FLAGS})
endif()

# 128-bit compare-and-swap for the lock-free containers.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
  add_compile_options(-mcx16)
endif()

# korva_add_module(<target> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# A static library whose public include root is the repository root, so code
# includes "Runtime/<Module>/<Header>.h".
function(korva_add_module target)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${target} STATIC ${M_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${KORVA_WARNINGS})
  if(M_DEPS)
    target_link_libraries(${target} PUBLIC ${M_DEPS})
  endif()
  if(M_PRIVATE_DEPS)
    target_link_libraries(${target} PRIVATE ${M_PRIVATE_DEPS})
  endif()
endfunction()

# Every executable gets the engine's replacement of the global operator new and
# delete as object code, so the linker can never pick the system's instead.
# Generator expressions, so executables defined before the allocator module
# (the platform tests) get them too.
function(korva_link_executable target)
  target_sources(${target} PRIVATE $<$<TARGET_EXISTS:korva_newdelete>:$<TARGET_OBJECTS:korva_newdelete>>)
  target_link_libraries(${target} PRIVATE $<$<TARGET_EXISTS:korva_allocator>:korva_allocator>)
  target_compile_options(${target} PRIVATE ${KORVA_WARNINGS})
endfunction()

# korva_add_test(<name> SOURCES ... [DEPS ...] [CONCURRENCY] [TIMEOUT s])
# One GoogleTest executable registered with CTest. Tests marked CONCURRENCY also
# run in the ThreadSanitizer build.
function(korva_add_test name)
  cmake_parse_arguments(T "CONCURRENCY" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
  if(NOT KORVA_BUILD_TESTS)
    return()
  endif()
  if(KORVA_CONCURRENCY_TESTS_ONLY AND NOT T_CONCURRENCY)
    return()
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  korva_link_executable(${name})
  add_test(NAME ${name} COMMAND ${name})
  set(labels unit)
  if(T_CONCURRENCY)
    set(labels concurrency)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${labels}"
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1;UBSAN_OPTIONS=print_stacktrace=1;TSAN_OPTIONS=halt_on_error=1")
endfunction()

# korva_add_benchmark(<name> SOURCES ... [DEPS ...]): built in every build that
# enables benchmarks, never run by CTest.
function(korva_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT KORVA_BUILD_BENCHMARKS)
    return()
  endif()
  add_executable(${name} ${B_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${B_DEPS} benchmark::benchmark Threads::Threads)
  korva_link_executable(${name})
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/KorvaFuzz.cmake)
