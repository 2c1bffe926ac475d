# korva_add_msl_sources(<target> NAME <name> SOURCES <file>... [DEPENDS <file>...] [TARGETS <target>...])
# MSL texts run as they are written: each source, an MSL text (*.metal) or a
# baked shader file (its Metal entries), becomes C++ through
# `korva-shaderbake msl-cpp` in the build tree and compiles into <target>,
# which then defines KorvaRegisterMsl_<name>(), registering every entry point
# of them all for the Metal stand-in's libraries (Platform/Metal/MslEntry.h).
# TARGETS name the targets that make sources of the build tree (a baked file).
# The target links korva_platform_metal. MSL texts leave parameters unused
# as a matter of course, so their C++ does not warn of them.
function(korva_add_msl_sources target)
  cmake_parse_arguments(M "" "NAME" "SOURCES;DEPENDS;TARGETS" ${ARGN})
  if(NOT M_NAME OR NOT M_SOURCES)
    message(FATAL_ERROR "korva_add_msl_sources(${target}): NAME and SOURCES are required")
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/msl-cpp/${M_NAME})
  set(generated "")
  set(declarations "")
  set(calls "")
  foreach(source IN LISTS M_SOURCES)
    get_filename_component(path ${source} ABSOLUTE)
    get_filename_component(file ${source} NAME)
    # Named by the path, so that texts of one name in two folders stay apart.
    if(path MATCHES "^${PROJECT_BINARY_DIR}/")
      file(RELATIVE_PATH relative ${PROJECT_BINARY_DIR} ${path})
    else()
      file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
    endif()
    string(MAKE_C_IDENTIFIER "${M_NAME}_${relative}" symbol)
    set(output ${dir}/${symbol}.cpp)
    add_custom_command(OUTPUT ${output}
      COMMAND korva-shaderbake msl-cpp ${path} ${output} --name ${symbol}
      DEPENDS korva-shaderbake ${path} ${M_DEPENDS}
      COMMENT "MSL as C++: ${file}" VERBATIM)
    list(APPEND generated ${output})
    string(APPEND declarations "void KorvaRegisterMsl_${symbol}();\n")
    string(APPEND calls "    KorvaRegisterMsl_${symbol}();\n")
  endforeach()
  file(CONFIGURE OUTPUT ${dir}/Register.cpp CONTENT
"// Made by korva_add_msl_sources (${M_NAME}); do not edit.
${declarations}void KorvaRegisterMsl_${M_NAME}();
void KorvaRegisterMsl_${M_NAME}()
{
${calls}}
" @ONLY)
  set_source_files_properties(${generated} PROPERTIES GENERATED ON COMPILE_OPTIONS -Wno-unused-parameter SKIP_UNITY_BUILD_INCLUSION ON)
  if(KORVA_PRECOMPILED_STD)
    # The prelude (GLM with its member swizzles) is most of each text's compile
    # time: the sanitizer builds compile the texts in a library of their own
    # against one precompiled copy of it. Register.cpp, in the target, reaches
    # every text's registration, so the linker takes them all.
    set(library korva_msl_${M_NAME})
    add_library(${library} STATIC ${generated})
    target_include_directories(${library} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_options(${library} PRIVATE ${KORVA_WARNINGS})
    target_link_libraries(${library} PRIVATE korva_platform_metal)
    target_precompile_headers(${library} PRIVATE ${PROJECT_SOURCE_DIR}/Platform/Metal/MslPrelude.h)
    target_sources(${target} PRIVATE ${dir}/Register.cpp)
    target_link_libraries(${target} PRIVATE ${library} korva_platform_metal)
    if(M_TARGETS)
      add_dependencies(${library} ${M_TARGETS})
    endif()
  else()
    target_sources(${target} PRIVATE ${generated} ${dir}/Register.cpp)
    target_link_libraries(${target} PRIVATE korva_platform_metal)
  endif()
  if(M_TARGETS)
    add_dependencies(${target} ${M_TARGETS})
  endif()
endfunction()
