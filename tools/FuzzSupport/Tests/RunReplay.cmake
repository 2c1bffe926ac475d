# cmake -DPROGRAM=<entry> -DARGUMENTS=<a,b,...> -DEXIT=<code> [-DOUTPUT=<regex>] -P RunReplay.cmake
# Runs a replay entry and fails unless it exits with EXIT and, when OUTPUT is
# given, its standard output matches OUTPUT.
string(REPLACE "," ";" arguments "${ARGUMENTS}")
execute_process(COMMAND ${PROGRAM} ${arguments} RESULT_VARIABLE code OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT code STREQUAL EXIT)
  message(FATAL_ERROR "${PROGRAM} ${arguments}: exit ${code}, expected ${EXIT}\n${output}${errors}")
endif()
if(DEFINED OUTPUT AND NOT output MATCHES "${OUTPUT}")
  message(FATAL_ERROR "${PROGRAM} ${arguments}: output does not match '${OUTPUT}':\n${output}")
endif()
