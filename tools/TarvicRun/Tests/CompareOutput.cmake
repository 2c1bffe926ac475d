# cmake -DEXPECTED=<text> -DSTATUS=<exit status> -P CompareOutput.cmake -- <command> [argument...]
# Runs the command and fails unless its standard output is EXPECTED exactly
# (a literal \n stands for a line feed) and it exits with STATUS.
include(${CMAKE_CURRENT_LIST_DIR}/CommandAfterDashes.cmake)
string(REPLACE "\\n" "\n" expected "${EXPECTED}")
execute_process(COMMAND ${command} OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT output STREQUAL expected OR NOT status STREQUAL STATUS)
  message(FATAL_ERROR "exit status ${status} (expected ${STATUS})\n--- output\n${output}--- expected\n${expected}--- errors\n${errors}")
endif()
