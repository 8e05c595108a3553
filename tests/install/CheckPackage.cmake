# Builds the Debian package with CPack and checks its name, its control fields and its
# contents: the program and its desktop files, with the libraries it needs as dependencies,
# and none of the slider's development files.

function(run out_var)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}${err}")
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

if(NOT DPKG_DEB)
  message(FATAL_ERROR "dpkg-deb is needed to check the package")
endif()
file(REMOVE_RECURSE ${OUT_DIR})
run(log ${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${OUT_DIR})
run(arch dpkg --print-architecture)
string(STRIP "${arch}" arch)
set(deb ${OUT_DIR}/zooming_${VERSION}_${arch}.deb)
if(NOT EXISTS ${deb})
  file(GLOB made ${OUT_DIR}/*.deb)
  message(FATAL_ERROR "no ${deb}; made: ${made}\n${log}")
endif()

run(fields ${DPKG_DEB} --field ${deb} Package Version Architecture Depends)
foreach(want "Package: zooming\n" "Version: ${VERSION}\n" "Architecture: ${arch}\n")
  string(FIND "${fields}" "${want}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the control fields lack '${want}':\n${fields}")
  endif()
endforeach()
# The dependencies are those of the program's libraries, found by dpkg-shlibdeps.
foreach(library libqt6widgets6 libqt6gui6 libqt6core6 libjpeg62-turbo libc6)
  if(NOT fields MATCHES "Depends:[^\n]*${library}[ ,(\n]")
    message(FATAL_ERROR "the package does not depend on ${library}:\n${fields}")
  endif()
endforeach()

run(contents ${DPKG_DEB} --contents ${deb})
foreach(path
    ./usr/bin/zooming
    ./usr/share/applications/zooming.desktop
    ./usr/share/metainfo/org.zooming.zooming.metainfo.xml
    ./usr/share/icons/hicolor/32x32/apps/zooming.png
    ./usr/share/icons/hicolor/256x256/apps/zooming.png)
  string(FIND "${contents}" " ${path}\n" at)
  if(at LESS 0)
    message(FATAL_ERROR "the package lacks ${path}:\n${contents}")
  endif()
endforeach()
if(contents MATCHES "/include/" OR contents MATCHES "\\.a\n" OR contents MATCHES "/cmake/")
  message(FATAL_ERROR "the package holds development files:\n${contents}")
endif()
