# cmake -DLINES=<text> -DPATTERN=<regex> -DCOUNT=<n> -DSTATUS=<exit status> -P ExpectLines.cmake -- <command> [argument...]
# Runs the command and fails unless it exits with STATUS, the lines of LINES (a
# literal \n separates them) appear among its standard output's lines in that
# order (other lines may come between), and exactly COUNT of its output lines
# match PATTERN.
include(${CMAKE_CURRENT_LIST_DIR}/../../TarvicRun/Tests/CommandAfterDashes.cmake)
execute_process(COMMAND ${command} OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
set(report "--- output\n${output}--- errors\n${errors}")
if(NOT status STREQUAL STATUS)
  message(FATAL_ERROR "exit status ${status} (expected ${STATUS})\n${report}")
endif()

# Lines of the output and of the expectation, without list separators in them.
string(REPLACE ";" "\\;" output "${output}")
string(REPLACE "\n" ";" outputLines "${output}")
string(REPLACE "\\n" ";" expectedLines "${LINES}")

set(next 0)
list(LENGTH expectedLines expectedCount)
set(matches 0)
foreach(line IN LISTS outputLines)
  if(next LESS expectedCount)
    list(GET expectedLines ${next} wanted)
    if(line STREQUAL wanted)
      math(EXPR next "${next} + 1")
    endif()
  endif()
  if(line MATCHES "${PATTERN}")
    math(EXPR matches "${matches} + 1")
  endif()
endforeach()
if(next LESS expectedCount)
  list(GET expectedLines ${next} wanted)
  message(FATAL_ERROR "expected line '${wanted}' (line ${next} of the expectation) not found in order\n${report}")
endif()
if(NOT matches EQUAL COUNT)
  message(FATAL_ERROR "${matches} lines match '${PATTERN}' (expected ${COUNT})\n${report}")
endif()
