# Precompiled standard headers for the sanitizer builds (KORVA_PRECOMPILED_STD,
# on in their presets). Most sources of the engine include the same few standard
# headers, which take longer to parse than many of the sources themselves; a
# precompiled copy, made once per build for each set of flags in use, serves
# every target that compiles with those flags. Test programs use their own copy
# with GoogleTest's header added (korva_test_header).
#
# Like the unity batches, this hides a missing standard include from these
# builds; the release and fuzz builds compile every source without it. Header
# objects never use it: they exist to check that each header includes what it
# uses.
option(KORVA_PRECOMPILED_STD "Compile every target against one precompiled copy of the common standard headers" OFF)

set(KORVA_PRECOMPILED_STD_HEADERS
  <algorithm> <atomic> <cstdint> <cstring> <limits> <map> <memory> <stdexcept>
  <string> <string_view> <system_error> <tuple> <utility> <vector>)

# The flags of <target> that a precompiled header must share: its compile
# options but the warnings, and whether it compiles for an executable (-fPIE)
# or for any object (-fPIC). clang refuses a copy made with others.
function(_korva_precompiled_std_flags out target)
  get_target_property(options ${target} COMPILE_OPTIONS)
  if(NOT options)
    set(options "")
  endif()
  list(FILTER options EXCLUDE REGEX "^-W")
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    list(APPEND options -fPIE)
  endif()
  set(${out} "${options}" PARENT_SCOPE)
endfunction()

# The copy for one set of flags, made the first time a target asks for it.
function(_korva_precompiled_std_target out flags)
  string(MD5 key "${flags}")
  string(SUBSTRING ${key} 0 8 key)
  set(target korva_std_header_${key})
  if(NOT TARGET ${target})
    add_library(${target} OBJECT ${PROJECT_SOURCE_DIR}/cmake/TestHeader/TestHeaderMain.cpp)
    set(options ${flags})
    list(REMOVE_ITEM options -fPIE)
    set_target_properties(${target} PROPERTIES COMPILE_OPTIONS "${options}")
    if(flags MATCHES "(^|;)-fPIE(;|$)")
      set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
      target_compile_options(${target} PRIVATE -fPIE)
    endif()
    target_precompile_headers(${target} PRIVATE ${KORVA_PRECOMPILED_STD_HEADERS})
  endif()
  set(${out} ${target} PARENT_SCOPE)
endfunction()

# Every target of ours that compiles C++ and has no precompiled header of its
# own reuses the copy for its flags.
function(_korva_precompile_std)
  if(NOT KORVA_PRECOMPILED_STD)
    return()
  endif()
  _korva_all_targets(targets ${CMAKE_SOURCE_DIR})
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$"
       OR target MATCHES "_headers$")
      continue()
    endif()
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(disabled ${target} DISABLE_PRECOMPILE_HEADERS)
    if(own OR reused OR disabled)
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    if(NOT sources MATCHES "\\.(cpp|cc|cxx)(;|$)")
      continue()
    endif()
    _korva_precompiled_std_flags(flags ${target})
    _korva_precompiled_std_target(copy "${flags}")
    target_precompile_headers(${target} REUSE_FROM ${copy})
  endforeach()
endfunction()
