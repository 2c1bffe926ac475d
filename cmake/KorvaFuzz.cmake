# Fuzz entries. With KORVA_LIBFUZZER (clang only) every engine library is built
# with coverage instrumentation (-fsanitize=fuzzer-no-link, next to the
# sanitizers of KORVA_SANITIZE) so the fuzzer sees the code it drives, and each
# entry is a libFuzzer program. Otherwise each entry is a program that replays
# the files (or folders of files) on its command line, and CTest replays its
# seed corpus with it. Seed corpora are written by programs of their own, from
# our own writers, at test time.

option(KORVA_LIBFUZZER "Build the fuzz entries with libFuzzer (clang only)" OFF)

set(KORVA_FUZZ_WITH_LIBFUZZER OFF)
if(KORVA_LIBFUZZER)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(KORVA_FUZZ_WITH_LIBFUZZER ON)
    # Everything defined from here on: the engine libraries, the seed writers
    # and the entries (whose own link adds the fuzzer's main).
    add_compile_options(-fsanitize=fuzzer-no-link)
  else()
    message(WARNING "KORVA_LIBFUZZER needs clang; the fuzz entries are built as corpus replays")
  endif()
endif()

# The entries of this configuration, for scripts/fuzz.sh: one file per entry
# naming the entry, its seed writer and its corpus folder.
set(KORVA_FUZZ_MANIFEST_DIR ${CMAKE_BINARY_DIR}/fuzzers)

# korva_add_fuzz_sources(<target> SOURCES ... [DEPS ...])
# Fuzz sources that several programs share (an entry, its seed writer, the
# corpus tests, a benchmark) as an object library, compiled once: each program
# names <target> among its DEPS, which links its objects and what it links
# (with korva_fuzzsupport).
# An object library's objects reach only the programs that name it, so a
# program names every such target it needs.
function(korva_add_fuzz_sources target)
  cmake_parse_arguments(S "" "" "SOURCES;DEPS" ${ARGN})
  # Like the entries, the shared sources may use tools/FuzzSupport.
  _korva_add_shared_sources(fuzz ${target} SOURCES ${S_SOURCES} DEPS ${S_DEPS} korva_fuzzsupport)
endfunction()

# korva_add_fuzzer(<name> [SOURCES ...] [DEPS ...] SEEDS <seed-writer target> [<argument> ...])
# The sources, or a korva_add_fuzz_sources target among DEPS when the seed
# writer or a test shares them, define LLVMFuzzerTestOneInput; the entry links
# korva_fuzzsupport (tools/FuzzSupport) besides its DEPS. The seed writer is an executable
# target run as `<seed-writer> <argument>... <folder>`, which writes the seed
# corpus into the folder. Tests: <name>WriteSeeds writes the corpus, <name>Replay
# runs every seed through the entry and fails when there is none.
function(korva_add_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;DEPS;SEEDS" ${ARGN})
  if(NOT F_SOURCES AND NOT F_DEPS)
    message(FATAL_ERROR "korva_add_fuzzer(${name}): no SOURCES, nor DEPS with the entry's objects")
  endif()
  if(NOT F_SEEDS)
    message(FATAL_ERROR "korva_add_fuzzer(${name}): SEEDS must name the program that writes the seed corpus")
  endif()
  list(POP_FRONT F_SEEDS seed_writer)
  _korva_record_program_deps(fuzz ${name} ${F_DEPS} ${seed_writer})
  set_property(GLOBAL APPEND PROPERTY KORVA_TARGET_KINDS fuzz:${seed_writer})

  add_executable(${name} ${F_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${F_DEPS} korva_fuzzsupport)
  korva_link_executable(${name})
  if(KORVA_FUZZ_WITH_LIBFUZZER)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set(replay_options -runs=0)
  else()
    target_sources(${name} PRIVATE $<TARGET_OBJECTS:korva_fuzz_replay_main>)
    set(replay_options "")
  endif()

  if(NOT TARGET korva_fuzzers)
    add_custom_target(korva_fuzzers)
  endif()
  add_dependencies(korva_fuzzers ${name} ${seed_writer})

  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}Seeds)
  file(MAKE_DIRECTORY ${corpus})
  list(JOIN F_SEEDS " " seed_arguments)
  file(GENERATE OUTPUT ${KORVA_FUZZ_MANIFEST_DIR}/${name}.txt
    CONTENT "name=${name}\nentry=$<TARGET_FILE:${name}>\nseed_writer=$<TARGET_FILE:${seed_writer}>\nseed_arguments=${seed_arguments}\nseeds=${corpus}\n")

  if(KORVA_BUILD_TESTS AND NOT KORVA_CONCURRENCY_TESTS_ONLY)
    set(environment ${KORVA_TEST_ENVIRONMENT})
    add_test(NAME ${name}WriteSeeds COMMAND ${seed_writer} ${F_SEEDS} ${corpus})
    set_tests_properties(${name}WriteSeeds PROPERTIES FIXTURES_SETUP ${name}Corpus TIMEOUT 300 LABELS unit
      ENVIRONMENT "${environment}")
    add_test(NAME ${name}Replay COMMAND ${name} ${replay_options} ${corpus})
    set_tests_properties(${name}Replay PROPERTIES FIXTURES_REQUIRED ${name}Corpus TIMEOUT 300 LABELS unit
      ENVIRONMENT "${environment}")
  endif()
endfunction()
