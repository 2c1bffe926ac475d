# Configures the tiny project for one case and builds its library: the case
# passes when both succeed. -D KORVA_SOURCE_DIR, KORVA_CASE, BINARY_DIR,
# GENERATOR, COMPILER, TARGET.
execute_process(
  COMMAND ${CMAKE_COMMAND} --fresh -S ${CMAKE_CURRENT_LIST_DIR} -B ${BINARY_DIR} -G ${GENERATOR}
          -DCMAKE_CXX_COMPILER=${COMPILER} -DKORVA_SOURCE_DIR=${KORVA_SOURCE_DIR} -DKORVA_CASE=${KORVA_CASE}
  RESULT_VARIABLE configured)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "case ${KORVA_CASE}: configuration failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} --target ${TARGET} RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "case ${KORVA_CASE}: ${TARGET} did not build")
endif()
