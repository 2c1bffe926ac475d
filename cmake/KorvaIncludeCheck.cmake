# The data of the include check (scripts/check-includes.sh) and the header
# self-sufficiency objects.
#
# korva_write_include_map() writes ${CMAKE_BINARY_DIR}/IncludeMap.json: every
# target of ours with its kind (module, test, benchmark, fuzz or other), its
# layer and folders (modules), its sources in the source tree, the targets it
# links and its include folders (evaluated at generation, with what its links
# give). The check reads it: a header belongs to the module whose folder
# (KORVA_FOLDERS or KORVA_HEADER_FOLDERS, longest match) holds it.
#
# KORVA_HEADER_FOLDERS: folders or files of a module's headers kept outside its
# own folders (the managed runtime's libtarvic/include/...), set by the module.
#
# korva_add_header_checks() makes, for every module, an object library
# <module>_headers of one generated source per public header (a header at the
# top of one of the module's folders or header folders) that includes only that
# header: a header that does not compile alone fails there.

option(KORVA_HEADER_CHECKS "Compile every module's public headers alone" ON)

function(_korva_json_list out)
  set(items "")
  foreach(item IN LISTS ARGN)
    string(REPLACE "\\" "\\\\" item "${item}")
    string(REPLACE "\"" "\\\"" item "${item}")
    list(APPEND items "\"${item}\"")
  endforeach()
  list(JOIN items ", " joined)
  set(${out} "[${joined}]" PARENT_SCOPE)
endfunction()

# Every non-imported target defined in <dir> and its subfolders.
function(_korva_all_targets out dir)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _korva_all_targets(more ${sub})
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The targets of ours that <target> links, publicly or not (also walked by the
# test executables' grouping, cmake/KorvaBuild.cmake).
function(_korva_target_links out target)
  set(result "")
  get_target_property(type ${target} TYPE)
  set(properties INTERFACE_LINK_LIBRARIES)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    list(APPEND properties LINK_LIBRARIES)
  endif()
  foreach(property IN LISTS properties)
    get_target_property(links ${target} ${property})
    foreach(dep IN LISTS links)
      if(dep MATCHES "^\\$<LINK_ONLY:(.+)>$")
        set(dep ${CMAKE_MATCH_1})
      elseif(dep MATCHES "^\\$<\\$<TARGET_EXISTS:[^>]+>:([^>]+)>$")
        set(dep ${CMAKE_MATCH_1})
      endif()
      if(NOT dep OR dep MATCHES "[$<>]" OR NOT TARGET ${dep})
        continue()
      endif()
      get_target_property(imported ${dep} IMPORTED)
      if(NOT imported)
        list(APPEND result ${dep})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES result)
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(korva_write_include_map)
  _korva_all_targets(targets ${CMAKE_SOURCE_DIR})
  set(entries "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE|INTERFACE_LIBRARY)$")
      continue()
    endif()
    get_target_property(layer ${target} KORVA_LAYER)
    get_property(program_kind GLOBAL PROPERTY KORVA_PROGRAM_KIND_${target})
    if(layer)
      set(kind module)
    elseif(program_kind)
      set(kind ${program_kind})
    else()
      set(kind other)
      set(layer "")
    endif()
    get_target_property(folders ${target} KORVA_FOLDERS)
    get_target_property(header_folders ${target} KORVA_HEADER_FOLDERS)
    foreach(list folders header_folders)
      if(NOT ${list})
        set(${list} "")
      endif()
    endforeach()
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(sources "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(all_sources ${target} SOURCES)
      foreach(source IN LISTS all_sources)
        if(source MATCHES "\\$<")
          continue()
        endif()
        get_filename_component(source ${source} ABSOLUTE BASE_DIR ${source_dir})
        string(FIND "${source}" "${CMAKE_BINARY_DIR}/" in_build)
        if(in_build EQUAL 0)
          continue()
        endif()
        file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
        if(NOT relative MATCHES "^\\.\\./")
          list(APPEND sources ${relative})
        endif()
      endforeach()
      set(include_dirs "[\"$<JOIN:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>,\"$<COMMA> \">\"]")
    else()
      set(include_dirs "[]")
    endif()
    _korva_target_links(links ${target})
    _korva_json_list(folders_json ${folders})
    _korva_json_list(header_folders_json ${header_folders})
    _korva_json_list(sources_json ${sources})
    _korva_json_list(links_json ${links})
    file(RELATIVE_PATH source_dir ${PROJECT_SOURCE_DIR} ${source_dir})
    list(APPEND entries "    \"${target}\": {\"kind\": \"${kind}\", \"layer\": \"${layer}\", \"folder\": \"${source_dir}\", \"folders\": ${folders_json}, \"header_folders\": ${header_folders_json}, \"links\": ${links_json}, \"include_dirs\": ${include_dirs}, \"sources\": ${sources_json}}")
  endforeach()
  list(JOIN entries ",\n" body)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/IncludeMap.json CONTENT
    "{\n  \"source_dir\": \"${PROJECT_SOURCE_DIR}\",\n  \"binary_dir\": \"${CMAKE_BINARY_DIR}\",\n  \"targets\": {\n${body}\n  }\n}\n")
endfunction()

# The first preprocessor directive of a source, blanks folded.
function(_korva_first_directive out source)
  file(STRINGS ${source} directives REGEX "^[ \t]*#" LIMIT_COUNT 1)
  string(STRIP "${directives}" directives)
  string(REGEX REPLACE "[ \t]+" " " directives "${directives}")
  set(${out} "${directives}" PARENT_SCOPE)
endfunction()

# The module a public header at the top of a shared folder belongs to: the one
# that compiles the source of the same name, else the first declared there.
function(korva_add_header_checks)
  if(NOT KORVA_HEADER_CHECKS)
    return()
  endif()
  get_property(modules GLOBAL PROPERTY KORVA_MODULES)
  set(root ${CMAKE_BINARY_DIR}/HeaderChecks)
  set(claimed "")
  foreach(pass stem first)
    foreach(module IN LISTS modules)
      get_target_property(folders ${module} KORVA_FOLDERS)
      get_target_property(header_folders ${module} KORVA_HEADER_FOLDERS)
      if(header_folders)
        list(APPEND folders ${header_folders})
      endif()
      get_target_property(source_dir ${module} SOURCE_DIR)
      get_target_property(sources ${module} SOURCES)
      set(absolute_sources "")
      foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\$<")
          get_filename_component(source ${source} ABSOLUTE BASE_DIR ${source_dir})
          list(APPEND absolute_sources ${source})
        endif()
      endforeach()
      foreach(folder IN LISTS folders)
        if(folder MATCHES "\\.h$")
          set(headers ${folder})
        else()
          file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${folder}/*.h)
        endif()
        foreach(header IN LISTS headers)
          if(header IN_LIST claimed)
            continue()
          endif()
          string(REGEX REPLACE "\\.h$" ".cpp" same_name ${PROJECT_SOURCE_DIR}/${header})
          if(pass STREQUAL "stem" AND NOT same_name IN_LIST absolute_sources)
            continue()
          endif()
          list(APPEND claimed ${header})
          # A source whose first directive includes its own header checks that
          # header wherever the source compiles alone: the release build and
          # the fuzz build always (the sanitizer builds batch the modules, and
          # an object per such header would cost them as much as the batches
          # save).
          if(same_name IN_LIST absolute_sources)
            _korva_first_directive(first ${same_name})
            if(first STREQUAL "#include \"${header}\"")
              continue()
            endif()
          endif()
          set(generated ${root}/${module}/${header}.cpp)
          file(CONFIGURE OUTPUT ${generated} CONTENT "#include \"${header}\"\n" @ONLY)
          set_property(GLOBAL APPEND PROPERTY KORVA_HEADER_CHECK_SOURCES_${module} ${generated})
        endforeach()
      endforeach()
    endforeach()
  endforeach()
  get_directory_property(options DIRECTORY ${CMAKE_SOURCE_DIR} COMPILE_OPTIONS)
  list(FILTER options EXCLUDE REGEX "^-f(no-)?sanitize")
  list(APPEND options ${KORVA_WARNINGS} -g0)
  foreach(module IN LISTS modules)
    get_property(generated GLOBAL PROPERTY KORVA_HEADER_CHECK_SOURCES_${module})
    if(NOT generated)
      continue()
    endif()
    add_library(${module}_headers OBJECT ${generated})
    # Each header alone: no batches, and the module's include folders and
    # definitions through its link. What is checked is that the header
    # compiles, so without sanitizers and debug information, which nearly
    # halve the cost.
    set_target_properties(${module}_headers PROPERTIES UNITY_BUILD OFF COMPILE_OPTIONS "${options}")
    target_link_libraries(${module}_headers PRIVATE ${module})
  endforeach()
endfunction()

# Called at the end of configuration, once every target is declared.
function(korva_include_check_data)
  _korva_module_unity()
  _korva_precompile_std()
  korva_add_header_checks()
  korva_write_include_map()
endfunction()

# With unity batches on, the modules still compile source by source unless
# KORVA_UNITY_LIBRARIES is on (the sanitizer presets turn it on: batches halve
# the engine libraries' build). A source that misses an include which another
# file of its batch supplied then fails only where the modules compile source by
# source: the release build (the main job) and the fuzz build, which also check
# the headers that their own source includes first. Test, benchmark and fuzz
# programs keep their batches.
option(KORVA_UNITY_LIBRARIES "Compile the modules' sources in unity batches too" OFF)
function(_korva_module_unity)
  if(KORVA_UNITY_LIBRARIES OR NOT CMAKE_UNITY_BUILD)
    return()
  endif()
  get_property(modules GLOBAL PROPERTY KORVA_MODULES)
  set_target_properties(${modules} PROPERTIES UNITY_BUILD OFF)
endfunction()
