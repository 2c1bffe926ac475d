# korva-levels touches into a file, as a build step: cmake -DPROGRAM=<korva-levels>
# -DCONTENT=<content folder> -DOUTPUT=<file> -P WriteGameTouches.cmake
execute_process(COMMAND ${PROGRAM} touches ${CONTENT} OUTPUT_FILE ${OUTPUT}.new RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT}.new)
  message(FATAL_ERROR "korva-levels touches ${CONTENT} exited ${status}")
endif()
file(RENAME ${OUTPUT}.new ${OUTPUT})
