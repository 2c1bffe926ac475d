# Fuzz entries. With KORVA_LIBFUZZER (clang only) every engine library is built
# with coverage instrumentation (-fsanitize=fuzzer-no-link, next to the
# sanitizers of KORVA_SANITIZE) so the fuzzer sees the code it drives, and each
# entry is a libFuzzer program. Otherwise the entries of one module share one
# program, <module>_fuzz_replay, that replays the files (or folders of files)
# on its command line through the entry `--entry=<name>` names, and CTest
# replays each seed corpus with it (a program per entry cost a link each). Seed
# corpora are written from our own writers at test time, each writer declared
# with korva_add_seed_writer: with libFuzzer a program of its own, otherwise
# part of its entries' replay program (a program per writer cost a link each
# too).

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
# naming the entry's program and the arguments that pick the entry (none for a
# libFuzzer program), its seed writer and its corpus folder.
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

# korva_add_seed_writer(<name> SOURCES ... [DEPS ...])
# A seed writer, whose source opens its main with KORVA_SEED_WRITER(<name>)
# (tools/FuzzSupport/FuzzEntry.h), linking korva_fuzzsupport besides its DEPS.
# With libFuzzer it is the program <name>; otherwise an object library that
# the replay program of each entry it seeds links, run as
# `<replay program> --write-seeds=<name> <argument>... <folder>`.
function(korva_add_seed_writer name)
  cmake_parse_arguments(W "" "" "SOURCES;DEPS" ${ARGN})
  if(KORVA_FUZZ_WITH_LIBFUZZER)
    add_executable(${name} ${W_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${W_DEPS} korva_fuzzsupport)
    korva_link_executable(${name})
  else()
    add_library(${name} OBJECT ${W_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${W_DEPS} korva_fuzzsupport $<$<TARGET_EXISTS:korva_core>:korva_core>)
    target_compile_options(${name} PRIVATE ${KORVA_WARNINGS})
    set_target_properties(${name} PROPERTIES KORVA_SEED_WRITER ON KORVA_FUZZ_DEPS "${W_DEPS};korva_fuzzsupport")
  endif()
endfunction()

# korva_add_fuzzer(<name> [SOURCES ...] [DEPS ...] SEEDS <seed-writer target> [<argument> ...])
# The sources, or a korva_add_fuzz_sources target among DEPS when the seed
# writer or a test shares them, define the entry with KORVA_FUZZ_ENTRY(<name>)
# (tools/FuzzSupport/FuzzEntry.h); the entry links korva_fuzzsupport besides
# its DEPS. The seed writer is an executable target run as
# `<seed-writer> <argument>... <folder>`, which writes the seed corpus into the
# folder (a korva_add_seed_writer target, or an executable of its own). Tests:
# <name>WriteSeeds writes the corpus, <name>Replay runs every seed through the
# entry and fails when there is none.
# Target <name> is the libFuzzer program; without libFuzzer it is an object
# library of the entry's own SOURCES (an interface library over the DEPS when
# there are none), which the module's replay program links: each entry's files
# keep a unity batch of their own, so their file-scope names never meet.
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
  if(NOT TARGET korva_fuzzers)
    add_custom_target(korva_fuzzers)
  endif()
  add_dependencies(korva_fuzzers ${seed_writer})

  if(KORVA_FUZZ_WITH_LIBFUZZER)
    add_executable(${name} ${F_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${F_DEPS} korva_fuzzsupport)
    korva_link_executable(${name})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(korva_fuzzers ${name})
    set(program ${name})
    set(entry_arguments "")
    set(replay_options -runs=0)
  else()
    if(F_SOURCES)
      add_library(${name} OBJECT ${F_SOURCES})
      target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
      # What korva_link_executable gives a program's sources.
      target_link_libraries(${name} PRIVATE ${F_DEPS} korva_fuzzsupport $<$<TARGET_EXISTS:korva_core>:korva_core>)
      target_compile_options(${name} PRIVATE ${KORVA_WARNINGS})
      list(GET F_SOURCES 0 first_source)
      get_filename_component(folder ${first_source} DIRECTORY)
      get_filename_component(folder "${CMAKE_CURRENT_SOURCE_DIR}/${folder}" ABSOLUTE)
    else()
      add_library(${name} INTERFACE)
      target_link_libraries(${name} INTERFACE ${F_DEPS} korva_fuzzsupport)
      set(folder ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    set_target_properties(${name} PROPERTIES
      KORVA_FUZZ_FOLDER ${folder} KORVA_FUZZ_BINARY_DIR ${CMAKE_CURRENT_BINARY_DIR} KORVA_FUZZ_DEPS "${F_DEPS}"
      KORVA_FUZZ_SEED_WRITER ${seed_writer})
    set_property(GLOBAL APPEND PROPERTY KORVA_FUZZ_REPLAY_ENTRIES ${name})
    # Set at the end of configuration (_korva_add_fuzz_replays).
    set(program $<TARGET_PROPERTY:${name},KORVA_FUZZ_REPLAY_PROGRAM>)
    set(entry_arguments --entry=${name})
    set(replay_options ${entry_arguments})
  endif()
  # A writer of korva_add_seed_writer is part of the entry's program; the
  # writer may be declared after the entry, so the choice is made at generation.
  set(folded $<BOOL:$<TARGET_PROPERTY:${seed_writer},KORVA_SEED_WRITER>>)
  set(seed_program $<TARGET_FILE:$<IF:${folded},${program},${seed_writer}>>)
  set(seed_option $<${folded}:--write-seeds=${seed_writer}>)

  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}Seeds)
  file(MAKE_DIRECTORY ${corpus})
  list(JOIN F_SEEDS " " seed_arguments)
  if(seed_arguments)
    set(seed_arguments "$<${folded}:--write-seeds=${seed_writer} >${seed_arguments}")
  else()
    set(seed_arguments "${seed_option}")
  endif()
  file(GENERATE OUTPUT ${KORVA_FUZZ_MANIFEST_DIR}/${name}.txt
    CONTENT "name=${name}\nentry=$<TARGET_FILE:${program}>\nentry_arguments=${entry_arguments}\nseed_writer=${seed_program}\nseed_arguments=${seed_arguments}\nseeds=${corpus}\n")

  if(KORVA_BUILD_TESTS AND NOT KORVA_CONCURRENCY_TESTS_ONLY)
    set(environment ${KORVA_TEST_ENVIRONMENT})
    add_test(NAME ${name}WriteSeeds COMMAND ${seed_program} ${seed_option} ${F_SEEDS} ${corpus} COMMAND_EXPAND_LISTS)
    set_tests_properties(${name}WriteSeeds PROPERTIES FIXTURES_SETUP ${name}Corpus TIMEOUT 300 LABELS unit
      ENVIRONMENT "${environment}")
    add_test(NAME ${name}Replay COMMAND $<TARGET_FILE:${program}> ${replay_options} ${corpus})
    set_tests_properties(${name}Replay PROPERTIES FIXTURES_REQUIRED ${name}Corpus TIMEOUT 300 LABELS unit
      ENVIRONMENT "${environment}")
  endif()
endfunction()

# The end of configuration without libFuzzer: one replay program per module,
# <module>_fuzz_replay, linking the objects and DEPS of every entry whose
# folder the module holds (entries in no module's folder are grouped by
# folder). A binary holds one converted program at most, so where a module's
# entries link several, those of each converted program get a program of
# their own, <module>_<program>_fuzz_replay.
# The targets a replay program links for <entry>: the entry, and its seed
# writer when korva_add_seed_writer declared it.
function(_korva_fuzz_replay_parts out entry)
  set(parts ${entry})
  get_target_property(writer ${entry} KORVA_FUZZ_SEED_WRITER)
  if(NOT TARGET ${writer})
    message(FATAL_ERROR "fuzz entry ${entry}: its seed writer ${writer} is no target")
  endif()
  get_target_property(folded ${writer} KORVA_SEED_WRITER)
  if(folded)
    list(APPEND parts ${writer})
  endif()
  set(${out} ${parts} PARENT_SCOPE)
endfunction()

function(_korva_add_fuzz_replays)
  get_property(entries GLOBAL PROPERTY KORVA_FUZZ_REPLAY_ENTRIES)
  set(groups "")
  foreach(entry IN LISTS entries)
    get_target_property(folder ${entry} KORVA_FUZZ_FOLDER)
    korva_folder_module(module ${folder})
    if(NOT module)
      file(RELATIVE_PATH module ${PROJECT_SOURCE_DIR} ${folder})
      string(REGEX REPLACE "/Fuzz$" "" module "${module}")
      string(MAKE_C_IDENTIFIER "${module}" module)
    endif()
    _korva_fuzz_replay_parts(parts ${entry})
    set(converted "")
    foreach(part IN LISTS parts)
      _korva_linked_converted_programs(part_converted ${part})
      list(APPEND converted ${part_converted})
    endforeach()
    list(REMOVE_DUPLICATES converted)
    list(LENGTH converted count)
    if(count GREATER 1)
      message(FATAL_ERROR "fuzz entry ${entry} links several converted programs (${converted}); a binary holds one")
    endif()
    set_target_properties(${entry} PROPERTIES KORVA_FUZZ_CONVERTED "${converted}")
    set_property(GLOBAL APPEND PROPERTY KORVA_FUZZ_MODULE_${module} ${entry})
    set_property(GLOBAL APPEND PROPERTY KORVA_FUZZ_MODULE_${module}_CONVERTED ${converted})
    list(APPEND groups ${module})
  endforeach()
  list(REMOVE_DUPLICATES groups)
  foreach(module IN LISTS groups)
    get_property(module_entries GLOBAL PROPERTY KORVA_FUZZ_MODULE_${module})
    get_property(module_converted GLOBAL PROPERTY KORVA_FUZZ_MODULE_${module}_CONVERTED)
    list(REMOVE_DUPLICATES module_converted)
    list(LENGTH module_converted count)
    foreach(entry IN LISTS module_entries)
      set(program ${module}_fuzz_replay)
      if(count GREATER 1)
        get_target_property(converted ${entry} KORVA_FUZZ_CONVERTED)
        if(converted)
          set(program ${module}_${converted}_fuzz_replay)
        endif()
      endif()
      if(NOT TARGET ${program})
        add_executable(${program} $<TARGET_OBJECTS:korva_fuzz_replay_main>)
        get_target_property(binary_dir ${entry} KORVA_FUZZ_BINARY_DIR)
        set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${binary_dir})
        target_link_libraries(${program} PRIVATE korva_fuzzsupport)
        korva_link_executable(${program})
        add_dependencies(korva_fuzzers ${program})
        set_property(GLOBAL APPEND PROPERTY KORVA_FUZZ_PROGRAMS ${program})
      endif()
      # An object library's objects reach only the programs that name it, so
      # the DEPS of the entry and of its seed writer are named here too.
      _korva_fuzz_replay_parts(parts ${entry})
      get_target_property(linked ${program} LINK_LIBRARIES)
      set(new "")
      foreach(part IN LISTS parts)
        get_target_property(deps ${part} KORVA_FUZZ_DEPS)
        foreach(dep IN ITEMS ${part} ${deps})
          # An imported target of another folder is not seen here; the part's
          # own link passes it on.
          if(dep MATCHES "::" AND NOT TARGET ${dep})
            continue()
          endif()
          if(NOT dep IN_LIST linked AND NOT dep IN_LIST new)
            list(APPEND new ${dep})
          endif()
        endforeach()
      endforeach()
      target_link_libraries(${program} PRIVATE ${new})
      set_target_properties(${entry} PROPERTIES KORVA_FUZZ_REPLAY_PROGRAM ${program})
      set_property(GLOBAL APPEND PROPERTY KORVA_FUZZ_PROGRAM_DEPS_${program} ${new})
    endforeach()
  endforeach()
  get_property(programs GLOBAL PROPERTY KORVA_FUZZ_PROGRAMS)
  foreach(program IN LISTS programs)
    get_property(deps GLOBAL PROPERTY KORVA_FUZZ_PROGRAM_DEPS_${program})
    _korva_record_program_deps(fuzz ${program} ${deps})
  endforeach()
endfunction()
if(NOT KORVA_FUZZ_WITH_LIBFUZZER)
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _korva_add_fuzz_replays)
endif()
