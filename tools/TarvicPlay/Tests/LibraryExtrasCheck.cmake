# cmake -DTVPLAY=<tvplay> -DDATA=<Play data> -DNRBF_DUMP=<nrbf-dump> -DFOLDER=<scratch> -P LibraryExtrasCheck.cmake
# Runs Test.LibraryExtras::Run() with its documents folder an empty FOLDER,
# then reads the record it saved with nrbf-dump, whole and cut short.
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}")

function(expect_run name expected_status expected_output)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
  string(REPLACE "\\n" "\n" expected "${expected_output}")
  if(NOT output STREQUAL expected OR NOT status STREQUAL expected_status)
    message(FATAL_ERROR "${name}: exit status ${status} (expected ${expected_status})\n--- output\n${output}--- expected\n${expected}--- errors\n${errors}")
  endif()
  set(last_errors "${errors}" PARENT_SCOPE)
endfunction()

expect_run(tvplay 0
  "exists 0\\nsaved 1\\nload 3 7\\ndigits 12\\nurl http://example.org/files/a.txt http://example.org/x\\nrefused SerializationException\\nmissing FileNotFoundException\\nnull\\n"
  ${CMAKE_COMMAND} -E env "KORVA_DOCUMENTS_PATH=${FOLDER}" ${TVPLAY} --data ${DATA} --invoke "Test.LibraryExtras::Run()")

expect_run(nrbf-dump 0
  "header root 1 headers -1 version 1.0\\nlibrary 2 'PlayFixtures, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null'\\nclass 1 'Test.Record' library 2: a Int32 3, b Int32 7\\nend\\n"
  ${NRBF_DUMP} "${FOLDER}/record.dat")

# Cut inside the class record: the records before it, then the offset.
execute_process(COMMAND head -c 100 "${FOLDER}/record.dat" OUTPUT_FILE "${FOLDER}/truncated.dat" RESULT_VARIABLE cut)
if(NOT cut STREQUAL "0")
  message(FATAL_ERROR "could not cut the record: ${cut}")
endif()
expect_run(nrbf-dump-truncated 1
  "header root 1 headers -1 version 1.0\\nlibrary 2 'PlayFixtures, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null'\\n"
  ${NRBF_DUMP} "${FOLDER}/truncated.dat")
if(NOT last_errors MATCHES "offset 100: the file ends")
  message(FATAL_ERROR "nrbf-dump on the cut record did not name offset 100:\n${last_errors}")
endif()
file(REMOVE_RECURSE "${FOLDER}")
