# Configures the include check's fixture for one case and runs the check on the
# map it writes: the clean case must pass, the wrong one fail naming both sides.
# -DKORVA_SOURCE_DIR, -DKORVA_CASE, -DKORVA_PYTHON, -DBINARY_DIR, -DGENERATOR
execute_process(
  COMMAND ${CMAKE_COMMAND} --fresh -S ${CMAKE_CURRENT_LIST_DIR} -B ${BINARY_DIR} -G ${GENERATOR}
          -DKORVA_SOURCE_DIR=${KORVA_SOURCE_DIR} -DKORVA_CASE=${KORVA_CASE}
  RESULT_VARIABLE configured OUTPUT_QUIET)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "the fixture did not configure (${configured})")
endif()
execute_process(
  COMMAND ${KORVA_PYTHON} ${KORVA_SOURCE_DIR}/scripts/check-includes.py ${BINARY_DIR}/IncludeMap.json
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(KORVA_CASE STREQUAL "clean")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the check failed on the clean fixture")
  endif()
  return()
endif()
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed the wrong includes")
endif()
foreach(expected
    "Low/IncludesHigher.cpp:1 (target korva_low) includes High/High.h (library korva_high), which korva_low does not link"
    "Top/IncludesInternal.cpp:1 (target korva_top) includes High/Internal/Secret.h, in the Internal/ folder of korva_high")
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check did not report: ${expected}")
  endif()
endforeach()
string(REGEX MATCHALL "\n  [^\n]+" reported "\n${out}")
list(LENGTH reported count)
if(NOT count EQUAL 2)
  message(FATAL_ERROR "the check reported ${count} includes, not the 2 seeded")
endif()
