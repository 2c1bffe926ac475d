# tarvic_add_program(<name> ASSEMBLIES <assembly>...)
#
# A converted program: the assemblies one binary runs. Each assembly is a folder
# of declarations (*.tvd) and hand-written bodies (*.cpp, *.h): a relative path
# is under Converted/ (a bare name, or Fixtures/<name> for the assemblies only
# tests run), an absolute one is taken as it is. The assembly is named after the
# folder's last part. tvgen generates the program's code and metadata file into
# the build tree at build time.
#
# Makes:
#   <name>                  static library of the generated and converted code;
#                           linking it also links the registration unit, whose
#                           start callback hands the records to the runtime
#   <name>_internal_calls   object library with RegisterAllInternalCalls, which
#                           binds the engine internal calls to their bodies
#                           (with the engine assembly, it links their library,
#                           korva_scriptingbindings)
#   <name>_generated        the generation step alone
#   ${CMAKE_CURRENT_BINARY_DIR}/<name>/Data/Managed/Metadata/global-metadata.dat
# and on target <name> the properties TARVIC_DATA_DIR (the Data folder),
# TARVIC_GENERATED_DIR, TARVIC_LAYOUT_LISTING and TARVIC_MANIFEST.

# The core library's bodies that the sanitizer builds compile at -O1 in a
# program declared OPTIMISED_CORE (the one the long runtime and whole-game tests
# run): 10,000 colliding dictionary keys took the runtime's test 38 s through
# them at -O0 and 13 s at -O1. Only these, and only there: the whole core
# library at -O1 costs a program 9 s more compile time, these 3 s.
set(TARVIC_OPTIMISED_CORE_BODIES CoreSupport.cpp Dictionary.cpp Text.cpp)

function(tarvic_add_program name)
  cmake_parse_arguments(P "OPTIMISED_CORE" "" "ASSEMBLIES" ${ARGN})
  if(NOT P_ASSEMBLIES)
    message(FATAL_ERROR "tarvic_add_program(${name}) needs ASSEMBLIES")
  endif()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${name})
  set(generated ${out}/generated)
  set(data ${out}/Data)
  set(arguments)
  set(inputs)
  set(bodies)
  set(coreBodies)
  foreach(assembly IN LISTS P_ASSEMBLIES)
    if(IS_ABSOLUTE "${assembly}")
      set(folder ${assembly})
    else()
      set(folder ${PROJECT_SOURCE_DIR}/Converted/${assembly})
    endif()
    get_filename_component(assemblyName ${folder} NAME)
    if(NOT IS_DIRECTORY ${folder})
      message(FATAL_ERROR "tarvic_add_program(${name}): no assembly folder ${folder}")
    endif()
    # An assembly's declarations and bodies sit in its folder and one
    # sub-folder level down (a library's parts); Tests/, Benchmarks/ and Fuzz/
    # hold no bodies.
    file(GLOB declarations CONFIGURE_DEPENDS ${folder}/*.tvd ${folder}/*/*.tvd)
    file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*/*.cpp)
    file(GLOB headers CONFIGURE_DEPENDS ${folder}/*.h ${folder}/*/*.h)
    list(FILTER declarations EXCLUDE REGEX "/(Tests|Benchmarks|Fuzz)/[^/]*$")
    list(FILTER sources EXCLUDE REGEX "/(Tests|Benchmarks|Fuzz)/[^/]*$")
    list(FILTER headers EXCLUDE REGEX "/(Tests|Benchmarks|Fuzz)/[^/]*$")
    list(APPEND arguments --assembly ${assemblyName} ${declarations} ${sources} ${headers})
    list(APPEND inputs ${declarations} ${sources} ${headers})
    foreach(source IN LISTS sources)
      get_filename_component(sourceName ${source} NAME)
      if(P_OPTIMISED_CORE AND KORVA_SANITIZE AND assemblyName STREQUAL "mscorlib" AND sourceName IN_LIST TARVIC_OPTIMISED_CORE_BODIES)
        list(APPEND coreBodies ${source})
      else()
        list(APPEND bodies ${source})
      endif()
    endforeach()
  endforeach()

  set(headerNames Layouts.h Methods.h Usages.h tarvic-program.h CoreInternalCalls.h InternalCallBodies.h)
  set(sourceNames Registration.cpp Invokers.cpp Stubs.cpp ErasedEntries.cpp Attributes.cpp InternalCallRegistration.cpp)
  set(outputs ${data}/Managed/Metadata/global-metadata.dat ${out}/layout.txt ${out}/manifest.txt)
  foreach(file IN LISTS headerNames sourceNames)
    list(APPEND outputs ${generated}/${file})
  endforeach()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:tvgen>
            --program ${name} --out ${generated} --data ${data}
            --print-layout=${out}/layout.txt --manifest=${out}/manifest.txt ${arguments}
    DEPENDS tvgen ${inputs}
    COMMENT "Generating converted program ${name}"
    VERBATIM)
  add_custom_target(${name}_generated DEPENDS ${outputs})

  # Converted and generated code: every managed frame is a noinline function
  # aligned to 16 with no sibling calls, so native traces name each of them;
  # no fused multiply-adds, so floating-point results are the same on every
  # machine.
  set(codeOptions -falign-functions=16 -fno-optimize-sibling-calls -ffp-contract=off ${KORVA_WARNINGS})

  add_library(${name} STATIC ${bodies} ${generated}/Invokers.cpp ${generated}/Stubs.cpp ${generated}/Attributes.cpp)
  add_dependencies(${name} ${name}_generated)
  target_include_directories(${name} PUBLIC ${generated} ${PROJECT_SOURCE_DIR})
  # The stubs of the core library call its internal calls directly; its
  # numeric bodies convert floats through Runtime/Math/FloatConversion.h.
  target_link_libraries(${name} PUBLIC tarvic_icalls_mscorlib korva_math)
  target_compile_options(${name} PRIVATE ${codeOptions})

  # The core library's bodies that dictionaries and string equality run
  # through (TARVIC_OPTIMISED_CORE_BODIES) are most of the time converted code
  # spends at -O0 under the sanitizers, in small calls of the standard library:
  # there they compile at -O1, every check kept (korva_optimise_under_sanitizers),
  # without a precompiled header, whose copy for these flags would cost more
  # than the three sources parse.
  if(coreBodies)
    add_library(${name}_core_bodies OBJECT ${coreBodies})
    add_dependencies(${name}_core_bodies ${name}_generated)
    target_include_directories(${name}_core_bodies PRIVATE ${generated} ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name}_core_bodies PRIVATE tarvic_icalls_mscorlib korva_math)
    target_compile_options(${name}_core_bodies PRIVATE ${codeOptions})
    korva_optimise_under_sanitizers(${name}_core_bodies)
    set_target_properties(${name}_core_bodies PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
    target_sources(${name} PRIVATE $<TARGET_OBJECTS:${name}_core_bodies>)
  endif()

  # The erased entries are no managed frames: with sibling calls on, each is a
  # jump to its method's code once optimised.
  add_library(${name}_erased_entries OBJECT ${generated}/ErasedEntries.cpp)
  add_dependencies(${name}_erased_entries ${name}_generated)
  target_include_directories(${name}_erased_entries PRIVATE ${generated} ${PROJECT_SOURCE_DIR})
  target_compile_options(${name}_erased_entries PRIVATE -ffp-contract=off ${KORVA_WARNINGS})
  target_sources(${name} PRIVATE $<TARGET_OBJECTS:${name}_erased_entries>)

  # The registration unit is only reached through its static start callback,
  # so it goes to the linker as an object file of every binary that links the
  # program, never as an archive member the linker may skip.
  add_library(${name}_registration OBJECT ${generated}/Registration.cpp)
  add_dependencies(${name}_registration ${name}_generated)
  target_include_directories(${name}_registration PRIVATE ${generated} ${PROJECT_SOURCE_DIR})
  target_compile_options(${name}_registration PRIVATE ${codeOptions})
  target_sources(${name} INTERFACE $<TARGET_OBJECTS:${name}_registration>)

  add_library(${name}_internal_calls OBJECT ${generated}/InternalCallRegistration.cpp)
  add_dependencies(${name}_internal_calls ${name}_generated)
  target_include_directories(${name}_internal_calls PUBLIC ${generated} ${PROJECT_SOURCE_DIR})
  target_compile_options(${name}_internal_calls PRIVATE ${KORVA_WARNINGS})
  # The registration names the engine's bodies of every internal call that the
  # engine assembly declares.
  if(TARGET korva_scriptingbindings AND "KorvaEngine" IN_LIST P_ASSEMBLIES)
    target_link_libraries(${name}_internal_calls PUBLIC korva_scriptingbindings)
  endif()

  set_target_properties(${name} PROPERTIES
    TARVIC_DATA_DIR ${data}
    TARVIC_GENERATED_DIR ${generated}
    TARVIC_LAYOUT_LISTING ${out}/layout.txt
    TARVIC_MANIFEST ${out}/manifest.txt)
endfunction()
