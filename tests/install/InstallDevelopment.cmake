# Installs only the development files of a build, with the library they depend on, into an
# empty scratch prefix: what installing libnewtrackbar-dev gives.
file(REMOVE_RECURSE ${PREFIX})
foreach(component Library Development)
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --component ${component}
    --prefix ${PREFIX} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install --component ${component} failed (${rc})")
  endif()
endforeach()
