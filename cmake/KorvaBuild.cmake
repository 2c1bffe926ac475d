# Shared build rules: warnings, sanitizers, the layers, the helpers that add
# modules, tests, benchmarks and fuzz programs, and the end-of-configuration
# check of the links.

set(KORVA_WARNINGS -Wall -Wextra -Werror=return-type)
# g++ 12 at -O2 reports -Wrestrict inside std::string concatenation where no
# overlap can happen (a known false positive of that compiler release).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12 AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND KORVA_WARNINGS -Wno-restrict)
endif()
# A unity batch includes each source like a header, and g++ warns of a class
# with a base from an anonymous namespace inside a header; in a source file such
# a class is fine, so the warning goes in those builds. Names a batch merges
# must not clash: a file-scope helper or constant needs a name of its own.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND KORVA_WARNINGS -Wno-subobject-linkage)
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

# korva_optimise_under_sanitizers(<target>...): the sanitizer builds compile
# these at -O1, keeping every check. For the few libraries that the long
# scenario tests and the build's own tool runs spend most of their time in (the
# core's allocator and locks, the maths, the player's fakes, the level solver
# and the 2D physics it tests its boxes with, the jobs and every camera's
# culling, render loop and sprite drawing): at -O0 their small calls cost more
# than the checks themselves.
function(korva_optimise_under_sanitizers)
  if(KORVA_SANITIZE)
    foreach(target IN LISTS ARGN)
      target_compile_options(${target} PRIVATE -O1)
    endforeach()
  endif()
endfunction()

# KORVA_LINKER picks the linker of every program (-fuse-ld=<name>); the
# sanitizer presets use lld, which links the test programs in a fraction of the
# default linker's time. Empty keeps the compiler's default.
set(KORVA_LINKER "" CACHE STRING "Linker for every program (lld, mold, gold), empty for the compiler's default")
if(KORVA_LINKER)
  add_link_options(-fuse-ld=${KORVA_LINKER})
endif()

# 128-bit compare-and-swap for the lock-free containers.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
  add_compile_options(-mcx16)
endif()

# The layers, lowest first. A module links only modules of its own layer or
# of lower ones; what a lower module needs from a higher one it declares as an
# interface that the higher module installs (see Runtime/Objects/ScriptingBridge.h).
#   platform     our stand-ins for platform interfaces (Platform/*)
#   core         the engine's foundation services and maths, images
#   tarvic       the managed runtime (libtarvic/), on platform and core alone
#   objects      the object model and the game-manager table
#   services     the providers' pages (Runtime/Services) and their null defaults
#   gfx          the graphics device interface, its back ends, device geometry and the render thread
#   files        file systems, archives and the byte path
#   scene        game objects, transforms, components held as data, textures, meshes, shaders
#   persistence  serialized files, loading of the global managers, materials, cloning, unloading, scripting's engine side
#   player       what every later subsystem reads: the frame table and the screen, the module
#                init and cleanup arrays, input, settings, time, background jobs, scene and bundle loading
#   render       cameras, culling, render loops, lights, shadows, probes, renderers
#   modules      text, canvas, GUI, animation, director, audio, physics, lighting, GI, web
#                requests, networking, cloud services, analytics: each writes its own frame steps and module arrays
#   bindings     the glue that calls every module through its page: core frame steps,
#                internal-call bodies, platform queries
#   engine       the real engine classes installed together, InstallEngineModules and the engine module list, start-up
#   game         the game's converted scripts and its native plug-ins
#   shell        the application shell (Classes/*)
#   tools        our own tools and the test support
set(KORVA_LAYERS platform core tarvic objects services gfx files scene persistence player render modules bindings engine game shell tools)

# korva_add_module(<target> LAYER <layer> [SOURCES ...] [DEPS ...] [PRIVATE_DEPS ...])
# A static library whose public include root is the repository root, so code
# includes "Runtime/<Module>/<Header>.h". Sources may also come from other
# folders through korva_add_module_sources.
function(korva_add_module target)
  cmake_parse_arguments(M "" "LAYER" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT M_LAYER)
    message(FATAL_ERROR "korva_add_module(${target}): LAYER is missing; one of: ${KORVA_LAYERS}")
  endif()
  if(NOT M_LAYER IN_LIST KORVA_LAYERS)
    message(FATAL_ERROR "korva_add_module(${target}): unknown layer '${M_LAYER}'; one of: ${KORVA_LAYERS}")
  endif()
  add_library(${target} STATIC)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${KORVA_WARNINGS})
  set_target_properties(${target} PROPERTIES KORVA_LAYER ${M_LAYER} KORVA_FOLDERS "")
  set_property(GLOBAL APPEND PROPERTY KORVA_MODULES ${target})
  korva_add_module_sources(${target} SOURCES ${M_SOURCES} DEPS ${M_DEPS} PRIVATE_DEPS ${M_PRIVATE_DEPS})
endfunction()

# korva_add_engine_module(<target> LAYER <layer> REGISTERS Register<M>Module [PROVIDES <pages>...]
#                         SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# A module that takes part in the engine: korva_add_module, and a line in the
# engine module list that configuration writes (korva_engine_module_list).
# <M>Module.cpp, among the sources, defines Register<M>Module(), which installs
# the module's providers into its pages, its frame steps and hooks and its init
# and cleanup entries, and Remove<M>Module(), which puts them back. PROVIDES
# names the pages (Runtime/Services) its registration installs.
function(korva_add_engine_module target)
  cmake_parse_arguments(E "" "LAYER;REGISTERS" "PROVIDES;SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT E_REGISTERS MATCHES "^Register([A-Za-z0-9]+)Module$")
    message(FATAL_ERROR "korva_add_engine_module(${target}): REGISTERS names Register<M>Module, not '${E_REGISTERS}'")
  endif()
  set(name ${CMAKE_MATCH_1})
  if(NOT "${name}Module.cpp" IN_LIST E_SOURCES)
    message(FATAL_ERROR "korva_add_engine_module(${target}) in ${CMAKE_CURRENT_SOURCE_DIR}: ${E_REGISTERS} belongs in ${name}Module.cpp among its SOURCES")
  endif()
  korva_add_module(${target} LAYER ${E_LAYER} SOURCES ${E_SOURCES} DEPS ${E_DEPS} PRIVATE_DEPS ${E_PRIVATE_DEPS})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set_target_properties(${target} PROPERTIES KORVA_ENGINE_MODULE ${name} KORVA_ENGINE_MODULE_SOURCE ${folder}/${name}Module.cpp
                                             KORVA_PROVIDES "${E_PROVIDES}")
  set_property(GLOBAL APPEND PROPERTY KORVA_ENGINE_MODULES ${target})
endfunction()

# korva_engine_module_list(<target>): <target> holds the engine module list and
# links every engine module. Configuration writes the list at its end.
function(korva_engine_module_list target)
  set_property(GLOBAL PROPERTY KORVA_ENGINE_MODULE_LIST_TARGET ${target})
endfunction()

# The engine module list, lowest layer first and in declaration order within a
# layer: each module's library, layer, registration source, its two functions
# and the pages it provides (Runtime/EngineClasses/EngineModuleList.h).
function(_korva_write_engine_module_list)
  get_property(target GLOBAL PROPERTY KORVA_ENGINE_MODULE_LIST_TARGET)
  if(NOT target)
    return()
  endif()
  get_property(modules GLOBAL PROPERTY KORVA_ENGINE_MODULES)
  set(declarations "")
  set(tables "")
  set(entries "")
  set(index 0)
  foreach(layer IN LISTS KORVA_LAYERS)
    foreach(module IN LISTS modules)
      get_target_property(module_layer ${module} KORVA_LAYER)
      if(NOT module_layer STREQUAL layer)
        continue()
      endif()
      get_target_property(name ${module} KORVA_ENGINE_MODULE)
      get_target_property(source ${module} KORVA_ENGINE_MODULE_SOURCE)
      get_target_property(provides ${module} KORVA_PROVIDES)
      set(pages "")
      foreach(page IN LISTS provides)
        string(APPEND pages "\"${page}\", ")
      endforeach()
      string(APPEND declarations "void Register${name}Module();\nvoid Remove${name}Module();\n")
      string(APPEND tables "const char* const kProvides${index}[] = {${pages}nullptr};\n")
      string(APPEND entries "    {\"${module}\", \"${layer}\", \"${source}\", &Register${name}Module, &Remove${name}Module, kProvides${index}},\n")
      math(EXPR index "${index} + 1")
    endforeach()
  endforeach()
  set(list ${CMAKE_BINARY_DIR}/EngineModules/EngineModuleList.cpp)
  file(CONFIGURE OUTPUT ${list} CONTENT
    "// Written by cmake/KorvaBuild.cmake at configuration from the korva_add_engine_module calls.\n#include \"Runtime/EngineClasses/EngineModuleList.h\"\n\n${declarations}\nnamespace\n{\n${tables}} // namespace\n\nconst EngineModuleRecord g_EngineModules[] = {\n${entries}    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}};\n")
  target_sources(${target} PRIVATE ${list})
  target_link_libraries(${target} PRIVATE ${modules})
endfunction()

# korva_add_module_sources(<target> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# Adds the current folder's sources, and what they link, to a module declared
# elsewhere: for folders that keep their own code but belong to one library.
function(korva_add_module_sources target)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(TARGET ${target})
    get_target_property(layer ${target} KORVA_LAYER)
  endif()
  if(NOT layer)
    message(FATAL_ERROR "korva_add_module_sources(${target}) in ${CMAKE_CURRENT_SOURCE_DIR}: ${target} is not a module declared before")
  endif()
  if(M_SOURCES)
    target_sources(${target} PRIVATE ${M_SOURCES})
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set_property(TARGET ${target} APPEND PROPERTY KORVA_FOLDERS ${folder})
  endif()
  if(M_DEPS)
    target_link_libraries(${target} PUBLIC ${M_DEPS})
  endif()
  if(M_PRIVATE_DEPS)
    target_link_libraries(${target} PRIVATE ${M_PRIVATE_DEPS})
  endif()
endfunction()

# korva_folder_module(<out> <folder>): the module whose declared folders hold
# <folder> (absolute, or relative to the repository root), the longest match;
# empty when no module's folder holds it. Complete only once every module is
# declared, so callers resolve it at the end of configuration.
function(korva_folder_module out folder)
  if(IS_ABSOLUTE "${folder}")
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${folder})
  endif()
  get_property(modules GLOBAL PROPERTY KORVA_MODULES)
  set(best "")
  set(best_length 0)
  foreach(module IN LISTS modules)
    get_target_property(folders ${module} KORVA_FOLDERS)
    foreach(candidate IN LISTS folders)
      string(LENGTH "${candidate}" length)
      if((folder STREQUAL candidate OR folder MATCHES "^${candidate}/") AND length GREATER best_length)
        set(best ${module})
        set(best_length ${length})
      endif()
    endforeach()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# Remembers what a test, benchmark or fuzz program was declared to link, so the
# end of configuration can check that every name is a target.
function(_korva_record_program_deps kind name)
  set_property(GLOBAL APPEND PROPERTY KORVA_PROGRAMS ${name})
  set_property(GLOBAL PROPERTY KORVA_PROGRAM_KIND_${name} ${kind})
  set_property(GLOBAL PROPERTY KORVA_PROGRAM_DEPS_${name} ${ARGN})
endfunction()

# The kind of every module, test, benchmark, fuzz entry, seed writer and shared
# object library ("<kind>:<target>" in KORVA_TARGET_KINDS for those that are
# no module or program), for scripts/build-times.py, which sums a build's step
# times by kind.
function(_korva_write_target_kinds)
  get_property(modules GLOBAL PROPERTY KORVA_MODULES)
  get_property(programs GLOBAL PROPERTY KORVA_PROGRAMS)
  get_property(others GLOBAL PROPERTY KORVA_TARGET_KINDS)
  set(lines "")
  foreach(module IN LISTS modules)
    string(APPEND lines "module ${module}\n")
  endforeach()
  foreach(program IN LISTS programs)
    get_property(kind GLOBAL PROPERTY KORVA_PROGRAM_KIND_${program})
    string(APPEND lines "${kind} ${program}\n")
  endforeach()
  foreach(entry IN LISTS others)
    string(REPLACE ":" " " entry "${entry}")
    string(APPEND lines "${entry}\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/KorvaTargetKinds.txt "${lines}")
endfunction()
# The test executables first: the fuzz replay programs, the target kinds, the
# check and the include map that follow see them.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _korva_add_test_executables)

# Every executable gets the engine's replacement of the global operator new and
# delete as object code, so the linker can never pick the system's instead.
# Generator expressions, so executables defined before the core module (the
# platform tests) get them too.
function(korva_link_executable target)
  target_sources(${target} PRIVATE $<$<TARGET_EXISTS:korva_newdelete>:$<TARGET_OBJECTS:korva_newdelete>>)
  target_link_libraries(${target} PRIVATE $<$<TARGET_EXISTS:korva_core>:korva_core>)
  target_compile_options(${target} PRIVATE ${KORVA_WARNINGS})
endfunction()

# Every test runs under LeakSanitizer; what the engine keeps for the process's
# life by design is named, one justified line each, in the suppressions file.
# The leak check's thread walk reads the dynamic TLS ranges it recorded from
# __tls_get_addr; on four processors Mesa's driver threads leave a range there
# that is not mapped and the walk crashes at exit, so those ranges are not
# recorded (the static TLS of every thread is still scanned).
# Mesa's software rasteriser starts a thread per processor of the machine for
# every context; CTest runs as many tests as there are processors, so each
# test's rasteriser gets one thread (its output does not depend on the count).
set(KORVA_LEAK_SUPPRESSIONS ${CMAKE_CURRENT_LIST_DIR}/LeakSuppressions.txt)
set(KORVA_TEST_ENVIRONMENT
  "ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1:intercept_tls_get_addr=0;LSAN_OPTIONS=suppressions=${KORVA_LEAK_SUPPRESSIONS}:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1;TSAN_OPTIONS=halt_on_error=1;LP_NUM_THREADS=1")

# The test framework's header is most of a small test file's compile time under
# the sanitizers, so there it is compiled once and reused by every test
# program whose flags match (those with DEFINITIONS of their own parse it
# themselves). Optimised builds parse it per file: through a precompiled header
# g++ 12 reports its false string warnings inside the standard headers. An
# object library, as the test programs are: the same position-independent code.
function(_korva_test_header_target)
  if(NOT TARGET korva_test_header)
    add_library(korva_test_header OBJECT ${PROJECT_SOURCE_DIR}/cmake/TestHeader/TestHeaderMain.cpp)
    target_include_directories(korva_test_header PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(korva_test_header PRIVATE GTest::gtest GTest::gmock Threads::Threads)
    target_compile_options(korva_test_header PRIVATE ${KORVA_WARNINGS})
    target_precompile_headers(korva_test_header PRIVATE <gtest/gtest.h> ${KORVA_PRECOMPILED_STD_HEADERS})
  endif()
endfunction()

# korva_add_test(<name> SOURCES ... [DEPS ...] [DEFINITIONS ...] [CONCURRENCY] [TIMEOUT s] [PROGRAM <executable>])
# A test program: its sources as the object library <name> (so target_* calls on
# the name work as on any target) and the CTest entry <name>, which runs the
# test executable of the folder's module with --korva-program=<name>: only the
# tests of <name>'s sources, with only the global environments they registered
# (cmake/TestMain). Every test program of a module joins one executable,
# <module>_tests, made at the end of configuration (_korva_add_test_executables);
# PROGRAM names another executable to join instead, for programs that cannot
# share one. Tests marked CONCURRENCY also run in the ThreadSanitizer build. A
# name in DEPS that is no target at the end of configuration stops it.
function(korva_add_test name)
  _korva_add_test_program("" ${name} ${ARGN})
endfunction()

# korva_add_module_tests(<module> NAME <name> SOURCES ... [the options of korva_add_test])
# The same, for a test program whose folder is not one of <module>'s.
function(korva_add_module_tests module)
  cmake_parse_arguments(T "" "NAME" "" ${ARGN})
  if(NOT T_NAME)
    message(FATAL_ERROR "korva_add_module_tests(${module}) in ${CMAKE_CURRENT_SOURCE_DIR}: NAME is missing")
  endif()
  _korva_add_test_program("${module}" ${T_NAME} ${T_UNPARSED_ARGUMENTS})
endfunction()

function(_korva_add_test_program module name)
  cmake_parse_arguments(T "CONCURRENCY" "TIMEOUT;PROGRAM" "SOURCES;DEPS;DEFINITIONS" ${ARGN})
  if(NOT KORVA_BUILD_TESTS)
    return()
  endif()
  _korva_record_program_deps(test ${name} ${T_DEPS})
  if(KORVA_CONCURRENCY_TESTS_ONLY AND NOT T_CONCURRENCY)
    return()
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_library(${name} OBJECT ${T_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  # The executable links what its programs link: an object library passes its
  # links on to the executable that links it.
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock Threads::Threads)
  target_compile_options(${name} PRIVATE ${KORVA_WARNINGS})
  target_compile_definitions(${name} PRIVATE ${T_DEFINITIONS})
  if(KORVA_SANITIZE)
    _korva_test_header_target()
    target_precompile_headers(${name} REUSE_FROM korva_test_header)
  endif()
  set_property(GLOBAL APPEND PROPERTY KORVA_TEST_PROGRAMS ${name})
  set_property(GLOBAL PROPERTY KORVA_TEST_JOINS_${name} "${T_PROGRAM}")
  set_property(GLOBAL PROPERTY KORVA_TEST_MODULE_${name} "${module}")
  set_property(GLOBAL PROPERTY KORVA_TEST_FOLDER_${name} ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(GLOBAL PROPERTY KORVA_TEST_BINARY_FOLDER_${name} ${CMAKE_CURRENT_BINARY_DIR})
  # The executable is known at the end of configuration; the entry is made here
  # so that set_tests_properties in this folder finds it.
  korva_test_command(command ${name})
  add_test(NAME ${name} COMMAND ${command} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set(labels unit)
  if(T_CONCURRENCY)
    set(labels concurrency)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${labels}" ENVIRONMENT "${KORVA_TEST_ENVIRONMENT}")
endfunction()

# korva_test_cost(<test> <seconds>): what the test takes on 2 cores under the
# sanitizers. CTest starts the costliest tests first; a fresh clone has no
# recorded times, so without it a long test may start last and run alone. Every
# test over 5 s declares one, in the folder that adds it.
function(korva_test_cost test seconds)
  if(TEST ${test})
    set_tests_properties(${test} PROPERTIES COST ${seconds})
  endif()
endfunction()

# korva_test_command(<out> <name>): the command that runs test program <name>
# (its executable and --korva-program=<name>), for add_test calls of its own and
# for tests that run it through another program; GoogleTest flags may follow.
function(korva_test_command out name)
  set(${out} "$<TARGET_FILE:$<TARGET_PROPERTY:${name},KORVA_TEST_EXECUTABLE>>" --korva-program=${name} PARENT_SCOPE)
endfunction()

# korva_add_test_entry(<entry> PROGRAM <program> FILTER <filter> [TIMEOUT s])
# A CTest entry of its own for some of test program <program>'s tests, under a
# name that checks refer to: it runs the tests <filter> selects, and
# <program>'s own entry (in the same folder) leaves out those its positive
# patterns select, so that each test runs once. A test the filter's negative
# patterns keep out must be another entry's. The entry takes the program's
# labels, so it runs in the builds the program runs in.
function(korva_add_test_entry entry)
  cmake_parse_arguments(E "" "PROGRAM;FILTER;TIMEOUT" "" ${ARGN})
  if(NOT E_PROGRAM OR NOT E_FILTER OR NOT TEST ${E_PROGRAM})
    message(FATAL_ERROR "korva_add_test_entry(${entry}) in ${CMAKE_CURRENT_SOURCE_DIR}: PROGRAM must be a test program of this folder, FILTER is required")
  endif()
  if(NOT E_TIMEOUT)
    set(E_TIMEOUT 300)
  endif()
  korva_test_command(command ${E_PROGRAM})
  add_test(NAME ${entry} COMMAND ${command} --gtest_filter=${E_FILTER} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  get_test_property(${E_PROGRAM} LABELS labels)
  set_tests_properties(${entry} PROPERTIES TIMEOUT ${E_TIMEOUT} LABELS "${labels}" ENVIRONMENT "${KORVA_TEST_ENVIRONMENT}")
  string(FIND "${E_FILTER}" "-" dash)
  string(SUBSTRING "${E_FILTER}" 0 ${dash} positive)
  get_test_property(${E_PROGRAM} ENVIRONMENT_MODIFICATION modifications)
  if(NOT modifications)
    set_property(TEST ${E_PROGRAM} PROPERTY ENVIRONMENT_MODIFICATION "GTEST_FILTER=set:-${positive}")
  else()
    set_property(TEST ${E_PROGRAM} APPEND PROPERTY ENVIRONMENT_MODIFICATION "GTEST_FILTER=string_append::${positive}")
  endif()
endfunction()

# The converted programs (targets with TARVIC_DATA_DIR, tarvic_add_program)
# that <target> is or reaches through its links, sorted; remembered per target,
# as the test executables and the fuzz replay programs ask for many targets
# over the same links.
function(_korva_linked_converted_programs out target)
  get_property(known GLOBAL PROPERTY KORVA_CONVERTED_OF_${target} SET)
  if(NOT known)
    set(found "")
    get_target_property(data_dir ${target} TARVIC_DATA_DIR)
    if(data_dir)
      list(APPEND found ${target})
    endif()
    # Marked first: a cycle of links ends here.
    set_property(GLOBAL PROPERTY KORVA_CONVERTED_OF_${target} "")
    _korva_target_links(links ${target})
    foreach(link IN LISTS links)
      _korva_linked_converted_programs(more ${link})
      list(APPEND found ${more})
    endforeach()
    list(REMOVE_DUPLICATES found)
    list(SORT found)
    set_property(GLOBAL PROPERTY KORVA_CONVERTED_OF_${target} "${found}")
  endif()
  get_property(found GLOBAL PROPERTY KORVA_CONVERTED_OF_${target})
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# The end of configuration: one executable per module of the test programs
# (per folder where no module holds the folder). A converted program hands its
# records to the runtime from a static initialiser and defines the runtime's
# program symbols, so one executable holds one converted program: the test
# programs of a module on different converted programs get an executable each,
# <module>_<converted program>_tests.
function(_korva_add_test_executables)
  get_property(names GLOBAL PROPERTY KORVA_TEST_PROGRAMS)
  if(NOT names)
    return()
  endif()
  # The module (or folder) of each program, and the converted programs it runs.
  set(groups "")
  foreach(name IN LISTS names)
    get_property(joins GLOBAL PROPERTY KORVA_TEST_JOINS_${name})
    if(joins)
      set(group ${joins})
    else()
      get_property(module GLOBAL PROPERTY KORVA_TEST_MODULE_${name})
      get_property(folder GLOBAL PROPERTY KORVA_TEST_FOLDER_${name})
      if(module)
        get_target_property(layer ${module} KORVA_LAYER)
        if(NOT layer)
          message(FATAL_ERROR "korva_add_module_tests(${module} NAME ${name}) in ${folder}: ${module} is not a module")
        endif()
      else()
        korva_folder_module(module ${folder})
      endif()
      if(NOT module)
        file(RELATIVE_PATH module ${PROJECT_SOURCE_DIR} ${folder})
        string(MAKE_C_IDENTIFIER "${module}" module)
      endif()
      _korva_linked_converted_programs(converted ${name})
      list(JOIN converted "_" converted)
      set(group "${module}|${converted}")
    endif()
    if(NOT group IN_LIST groups)
      list(APPEND groups ${group})
    endif()
    set_property(GLOBAL APPEND PROPERTY KORVA_TEST_GROUP_PROGRAMS_${group} ${name})
  endforeach()
  # Executable names: <module>_tests where the module's programs all run the
  # same converted program (or none), else <module>_<converted program>_tests
  # for those that run one; <module>_test_executable where a target has the
  # name already (a test program's).
  set(executables "")
  foreach(group IN LISTS groups)
    if(NOT group MATCHES "\\|")
      if(TARGET ${group} OR group IN_LIST executables)
        get_property(programs GLOBAL PROPERTY KORVA_TEST_GROUP_PROGRAMS_${group})
        message(FATAL_ERROR "The test programs ${programs} name the executable ${group} (PROGRAM), a name taken; "
          "leave PROGRAM out to join their module's executable")
      endif()
      list(APPEND executables ${group})
      set_property(GLOBAL PROPERTY KORVA_TEST_EXECUTABLE_OF_${group} ${group})
      continue()
    endif()
    string(REPLACE "|" ";" parts "${group}")
    list(GET parts 0 module)
    list(LENGTH parts count)
    set(converted "")
    if(count GREATER 1)
      list(GET parts 1 converted)
    endif()
    set(shared TRUE)
    foreach(other IN LISTS groups)
      if(NOT other STREQUAL group AND other MATCHES "^${module}\\|")
        set(shared FALSE)
      endif()
    endforeach()
    if(shared OR NOT converted)
      set(executable ${module}_tests)
    else()
      set(executable ${module}_${converted}_tests)
    endif()
    if(TARGET ${executable})
      set(executable ${module}_test_executable)
    endif()
    if(executable IN_LIST executables)
      message(FATAL_ERROR "Two test executables would be named ${executable}; a PROGRAM name takes the name of a module's executable")
    endif()
    list(APPEND executables ${executable})
    set_property(GLOBAL PROPERTY KORVA_TEST_EXECUTABLE_OF_${group} ${executable})
  endforeach()

  if(NOT TARGET korva_tests)
    add_custom_target(korva_tests)
  endif()
  add_library(korva_test_main OBJECT ${PROJECT_SOURCE_DIR}/cmake/TestMain/TestMain.cpp)
  target_include_directories(korva_test_main PRIVATE ${PROJECT_SOURCE_DIR})
  # A compiler cache with a base directory hands the compiler relative source
  # paths, so a test's file can be relative to where Ninja compiles: here.
  target_compile_definitions(korva_test_main PRIVATE KORVA_TEST_COMPILE_DIR="${CMAKE_BINARY_DIR}")
  target_link_libraries(korva_test_main PRIVATE GTest::gtest)
  target_compile_options(korva_test_main PRIVATE ${KORVA_WARNINGS})
  set_property(GLOBAL APPEND PROPERTY KORVA_TARGET_KINDS test:korva_test_main)

  # The listings of executables an earlier configuration made go.
  file(GLOB listings ${CMAKE_BINARY_DIR}/TestPrograms/*.cpp)
  set(current "")
  foreach(group IN LISTS groups)
    get_property(executable GLOBAL PROPERTY KORVA_TEST_EXECUTABLE_OF_${group})
    list(APPEND current ${CMAKE_BINARY_DIR}/TestPrograms/${executable}.cpp)
  endforeach()
  list(REMOVE_ITEM listings ${current})
  if(listings)
    file(REMOVE ${listings})
  endif()

  foreach(group IN LISTS groups)
    get_property(executable GLOBAL PROPERTY KORVA_TEST_EXECUTABLE_OF_${group})
    get_property(programs GLOBAL PROPERTY KORVA_TEST_GROUP_PROGRAMS_${group})
    set(links "")
    set(objects "")
    set(link_options "")
    set(table "")
    set(entries "")
    set(index 0)
    foreach(name IN LISTS programs)
      set_target_properties(${name} PROPERTIES KORVA_TEST_EXECUTABLE ${executable})
      # The program's links reach the executable through the object library.
      # Our own targets among them are linked directly too, for what an object
      # library does not pass on: the objects of the object libraries it names
      # and the interface sources (a converted program's registration object).
      # Imported targets are visible only in their folder and stay behind it.
      get_target_property(program_links ${name} LINK_LIBRARIES)
      list(APPEND links ${name})
      foreach(dep IN LISTS program_links)
        if(NOT dep MATCHES "[$<>]" AND TARGET ${dep})
          get_target_property(imported ${dep} IMPORTED)
          if(NOT imported)
            list(APPEND links ${dep})
          endif()
        endif()
      endforeach()
      get_target_property(options ${name} LINK_OPTIONS)
      if(options)
        list(APPEND link_options ${options})
      endif()
      # Its files: its sources and those of the object libraries it links.
      set(files "")
      foreach(target IN ITEMS ${name} ${program_links})
        if(target MATCHES "[$<>]" OR NOT TARGET ${target})
          continue()
        endif()
        get_target_property(type ${target} TYPE)
        if(NOT type STREQUAL "OBJECT_LIBRARY")
          continue()
        endif()
        get_target_property(source_dir ${target} SOURCE_DIR)
        get_target_property(sources ${target} SOURCES)
        foreach(source IN LISTS sources)
          # Objects made elsewhere that the program names among its sources do
          # not reach the executable through the object library.
          if(source MATCHES "^\\$<TARGET_OBJECTS:[^>]+>$" AND target STREQUAL name)
            list(APPEND objects ${source})
          endif()
          if(source MATCHES "\\$<")
            continue()
          endif()
          get_filename_component(source ${source} ABSOLUTE BASE_DIR ${source_dir})
          list(APPEND files "\"${source}\"")
        endforeach()
      endforeach()
      list(REMOVE_DUPLICATES files)
      list(JOIN files ",\n    " files)
      string(APPEND table "const char* const kFiles${index}[] = {\n    ${files},\n    nullptr};\n")
      string(APPEND entries "    {\"${name}\", kFiles${index}},\n")
      math(EXPR index "${index} + 1")
    endforeach()
    list(REMOVE_DUPLICATES links)
    list(REMOVE_DUPLICATES objects)
    list(REMOVE_DUPLICATES link_options)

    set(listing ${CMAKE_BINARY_DIR}/TestPrograms/${executable}.cpp)
    file(CONFIGURE OUTPUT ${listing} CONTENT
      "// Written by cmake/KorvaBuild.cmake at configuration: the test programs of\n// ${executable} and their source files.\n#include \"cmake/TestMain/TestPrograms.h\"\n\nnamespace\n{\n${table}} // namespace\n\nconst TestProgramFiles g_TestPrograms[] = {\n${entries}    {nullptr, nullptr}};\n")
    list(GET programs 0 first)
    get_property(output GLOBAL PROPERTY KORVA_TEST_BINARY_FOLDER_${first})
    add_executable(${executable} ${listing} ${objects})
    set_target_properties(${executable} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${output})
    target_include_directories(${executable} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${executable} PRIVATE ${links} korva_test_main GTest::gtest GTest::gmock Threads::Threads)
    if(link_options)
      target_link_options(${executable} PRIVATE ${link_options})
    endif()
    korva_link_executable(${executable})
    add_dependencies(korva_tests ${executable})
    _korva_record_program_deps(test ${executable})
  endforeach()
endfunction()

# korva_add_test_sources(<target> SOURCES ... [DEPS ...] [DEFINITIONS ...])
# Test support that several test or benchmark programs share, as an object
# library compiled once: each program names <target> among its DEPS, which links
# its objects and what it links. Its objects reach only the programs that name
# it directly.
function(korva_add_test_sources target)
  _korva_add_shared_sources(test ${target} ${ARGN})
endfunction()

# The object library of korva_add_test_sources and korva_add_fuzz_sources,
# recorded under its kind for scripts/build-times.py.
function(_korva_add_shared_sources kind target)
  cmake_parse_arguments(S "" "" "SOURCES;DEPS;DEFINITIONS" ${ARGN})
  add_library(${target} OBJECT ${S_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${S_DEPS})
  target_compile_definitions(${target} PRIVATE ${S_DEFINITIONS})
  target_compile_options(${target} PRIVATE ${KORVA_WARNINGS})
  set_property(GLOBAL APPEND PROPERTY KORVA_TARGET_KINDS ${kind}:${target})
endfunction()

# korva_add_benchmark(<name> SOURCES ... [DEPS ...]): built in every build that
# enables benchmarks, never run by CTest.
function(korva_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT KORVA_BUILD_BENCHMARKS)
    return()
  endif()
  _korva_record_program_deps(benchmark ${name} ${B_DEPS})
  add_executable(${name} ${B_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${B_DEPS} benchmark::benchmark Threads::Threads)
  korva_link_executable(${name})
endfunction()

# korva_bake_test_shaders(<target> <description> <output> COMMENT <text>
# [SOURCES ...]): target <target> bakes the shader description into <output>
# with korva-shaderbake, again whenever the description or a source changes.
function(korva_bake_test_shaders target description output)
  cmake_parse_arguments(S "" "COMMENT" "SOURCES" ${ARGN})
  add_custom_command(
    OUTPUT ${output}
    COMMAND korva-shaderbake bake ${description} ${output}
    DEPENDS korva-shaderbake ${description} ${S_SOURCES}
    COMMENT "${S_COMMENT}"
    VERBATIM)
  add_custom_target(${target} DEPENDS ${output})
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/KorvaFuzz.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/KorvaIncludeCheck.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/KorvaPrecompiled.cmake)
# After KorvaFuzz.cmake's own end-of-configuration step, which adds the fuzz
# replay programs.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _korva_write_target_kinds)

# The module a link names, or nothing for what is not a module of ours.
function(_korva_linked_module out dep)
  set(${out} "" PARENT_SCOPE)
  if(dep MATCHES "^\\$<LINK_ONLY:(.+)>$")
    set(dep ${CMAKE_MATCH_1})
  endif()
  if(dep MATCHES "\\$<" OR NOT TARGET ${dep})
    return()
  endif()
  get_target_property(layer ${dep} KORVA_LAYER)
  if(layer)
    set(${out} ${dep} PARENT_SCOPE)
  endif()
endfunction()

# The end of configuration: every module links only modules of its own layer or
# lower ones, every module named by a module, test, benchmark or fuzz program is
# a target, and the README's layer list matches the declarations.
function(korva_check_build)
  get_property(modules GLOBAL PROPERTY KORVA_MODULES)
  set(errors "")
  string(REPLACE ";" " < " order "${KORVA_LAYERS}")
  foreach(module IN LISTS modules)
    get_target_property(layer ${module} KORVA_LAYER)
    list(FIND KORVA_LAYERS ${layer} rank)
    get_target_property(links ${module} LINK_LIBRARIES)
    get_target_property(interface ${module} INTERFACE_LINK_LIBRARIES)
    foreach(dep IN LISTS links interface)
      if(NOT dep OR dep MATCHES "-NOTFOUND$")
        continue()
      endif()
      if(dep MATCHES "^korva_" AND NOT TARGET ${dep})
        string(APPEND errors "  ${module} (layer ${layer}) links ${dep}, which is not a target\n")
        continue()
      endif()
      _korva_linked_module(linked "${dep}")
      if(NOT linked)
        continue()
      endif()
      get_target_property(linked_layer ${linked} KORVA_LAYER)
      list(FIND KORVA_LAYERS ${linked_layer} linked_rank)
      if(linked_rank GREATER rank)
        set(line "  ${module} (layer ${layer}) links ${linked} (layer ${linked_layer}), a higher layer\n")
        string(FIND "${errors}" "${line}" seen)
        if(seen EQUAL -1)
          string(APPEND errors "${line}")
        endif()
      endif()
    endforeach()
  endforeach()
  get_property(programs GLOBAL PROPERTY KORVA_PROGRAMS)
  foreach(program IN LISTS programs)
    get_property(kind GLOBAL PROPERTY KORVA_PROGRAM_KIND_${program})
    get_property(deps GLOBAL PROPERTY KORVA_PROGRAM_DEPS_${program})
    foreach(dep IN LISTS deps)
      # Imported targets (Name::Name) belong to the folder that found them, and a
      # missing one already stops the generation; library files found by path
      # are checked by find_library.
      if(NOT dep MATCHES "::" AND NOT IS_ABSOLUTE "${dep}" AND NOT TARGET ${dep})
        string(APPEND errors "  ${kind} ${program} depends on ${dep}, which is not a target\n")
      endif()
    endforeach()
  endforeach()
  if(errors)
    message(FATAL_ERROR "Links that break the build's rules (layers, lowest first: ${order}):\n${errors}"
      "A lower module that needs a higher one declares an interface that the higher one installs.")
  endif()
  if(KORVA_LAYER_README)
    _korva_check_layer_readme(${KORVA_LAYER_README})
  endif()
  korva_include_check_data()
endfunction()

# The README's layer list between its markers, made from the declarations: one
# line a layer with its modules and their folders.
function(_korva_layer_list out)
  get_property(modules GLOBAL PROPERTY KORVA_MODULES)
  list(SORT modules)
  set(text "")
  foreach(layer IN LISTS KORVA_LAYERS)
    set(entries "")
    foreach(module IN LISTS modules)
      get_target_property(module_layer ${module} KORVA_LAYER)
      if(module_layer STREQUAL layer)
        get_target_property(folders ${module} KORVA_FOLDERS)
        list(JOIN folders ", " folders)
        list(APPEND entries "`${module}` (${folders})")
      endif()
    endforeach()
    if(NOT entries)
      set(entries "none yet")
    endif()
    list(JOIN entries ", " entries)
    string(APPEND text "- ${layer}: ${entries}\n")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(_korva_check_layer_readme readme)
  _korva_layer_list(expected)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${readme})
  file(READ ${readme} content)
  set(begin "<!-- layers: made from the korva_add_module calls, checked at configuration -->\n")
  set(end "<!-- end of layers -->")
  string(FIND "${content}" "${begin}" at)
  string(FIND "${content}" "${end}" stop)
  if(at EQUAL -1 OR stop EQUAL -1)
    message(FATAL_ERROR "${readme} has no layer list between the lines\n${begin}and\n${end}")
  endif()
  string(LENGTH "${begin}" length)
  math(EXPR from "${at} + ${length}")
  math(EXPR count "${stop} - ${from}")
  string(SUBSTRING "${content}" ${from} ${count} listed)
  # Written at every configuration, so scripts/update-layer-list.sh never
  # copies the list of an earlier one.
  set(fragment ${CMAKE_BINARY_DIR}/LayerList.md)
  file(WRITE ${fragment} "${expected}")
  if(NOT listed STREQUAL expected)
    message(FATAL_ERROR "The layer list in ${readme} differs from the modules' declared layers.\n"
      "It should read (also written to ${fragment}):\n${expected}")
  endif()
endfunction()

get_property(_korva_check_scheduled GLOBAL PROPERTY KORVA_CHECK_SCHEDULED)
if(NOT _korva_check_scheduled)
  set_property(GLOBAL PROPERTY KORVA_CHECK_SCHEDULED TRUE)
  # The engine module list first: its links are checked with the rest.
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _korva_write_engine_module_list)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL korva_check_build)
endif()
