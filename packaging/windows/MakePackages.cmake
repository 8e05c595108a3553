# Makes the Windows packages from the built program, run as a script (cmake -P) once the
# program is built:
#   the zip: zooming-VERSION-win64/ with zooming.exe, sample/1.jpg to 8.jpg, LICENSE, README.txt;
#   the installer: zooming-VERSION-win64-setup.exe, made by makensis from zooming.nsi.in.
# Takes -D EXE, SAMPLE (the folder of the frames), LICENSE, README, ICON, NSI (the script's
# template), MAKENSIS, OUT (the folder the packages go to), VERSION, VERSION_QUAD, PUBLISHER
# and COPYRIGHT.
set(name zooming-${VERSION}-win64)
set(stage ${OUT}/${name})
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${stage}/sample)
file(COPY ${EXE} ${LICENSE} ${README} DESTINATION ${stage})
set(install_sample "")
set(uninstall_sample "")
foreach(i RANGE 1 8)
  file(COPY ${SAMPLE}/${i}.jpg DESTINATION ${stage}/sample)
  string(APPEND install_sample "  File \"${stage}/sample/${i}.jpg\"\n")
  string(APPEND uninstall_sample "  Delete \"$INSTDIR\\sample\\${i}.jpg\"\n")
endforeach()

file(REMOVE ${OUT}/${name}.zip)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${name}.zip --format=zip ${name}
  WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot make ${name}.zip (${rc})")
endif()

# What the installed files take, in KiB, for the system's list of programs.
file(GLOB_RECURSE staged ${stage}/*)
set(bytes 0)
foreach(file IN LISTS staged)
  file(SIZE ${file} size)
  math(EXPR bytes "${bytes} + ${size}")
endforeach()
math(EXPR ZOOMING_INSTALLED_KB "(${bytes} + 1023) / 1024")

set(PROJECT_VERSION ${VERSION})
set(ZOOMING_VERSION_QUAD ${VERSION_QUAD})
set(ZOOMING_PUBLISHER ${PUBLISHER})
set(ZOOMING_COPYRIGHT ${COPYRIGHT})
set(ZOOMING_ICON ${ICON})
set(ZOOMING_EXE ${stage}/zooming.exe)
set(ZOOMING_LICENSE ${stage}/LICENSE)
set(ZOOMING_README ${stage}/README.txt)
set(ZOOMING_INSTALL_SAMPLE ${install_sample})
set(ZOOMING_UNINSTALL_SAMPLE ${uninstall_sample})
set(ZOOMING_INSTALLER ${OUT}/${name}-setup.exe)
configure_file(${NSI} ${OUT}/zooming.nsi @ONLY)
file(REMOVE ${ZOOMING_INSTALLER})
execute_process(COMMAND ${MAKENSIS} -V2 -INPUTCHARSET UTF8 ${OUT}/zooming.nsi RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "makensis failed (${rc})")
endif()
