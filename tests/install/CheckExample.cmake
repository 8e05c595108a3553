# Builds examples/jog-in-a-layout against a scratch install, drags its slider offscreen and
# reads the label, then checks that the example itself starts and stays up.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}")
  endif()
  message(STATUS "${out}")
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} -S ${DRIVER_DIR} -B ${WORK_DIR} -DEXAMPLE_DIR=${EXAMPLE_DIR}
  -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
  "-DCMAKE_CXX_FLAGS=-Wall -Wextra -Wpedantic -Werror")
run(${CMAKE_COMMAND} --build ${WORK_DIR})
run(${WORK_DIR}/drive_jog)

execute_process(COMMAND ${WORK_DIR}/example/jog-in-a-layout TIMEOUT 2
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc MATCHES "timeout")
  message(FATAL_ERROR "the example ended at once (${rc}):\n${out}")
endif()
