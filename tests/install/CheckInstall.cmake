# Installs the build into a scratch prefix, then checks what a user gets (the program, its
# sample sequence, its desktop entry, icons and AppStream metadata) and what a developer gets
# (the slider's headers, libraries and CMake package, which a small program outside the tree
# builds against and runs).

function(run)
  cmake_parse_arguments(RUN "" "WORKING_DIRECTORY" "COMMAND" ${ARGN})
  if(NOT RUN_WORKING_DIRECTORY)
    set(RUN_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  execute_process(COMMAND ${RUN_COMMAND} WORKING_DIRECTORY ${RUN_WORKING_DIRECTORY}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${RUN_COMMAND}\n${out}")
  endif()
endfunction()

file(REMOVE_RECURSE ${PREFIX} ${WORK_DIR})
run(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX})

if(SHARED)
  set(library_files ${LIBDIR}/libnewtrackbar.so ${LIBDIR}/libnewtrackbar.so.${SOVERSION}
    ${LIBDIR}/libnewtrackbar.so.${VERSION})
else()
  set(library_files ${LIBDIR}/libnewtrackbar.a)
endif()
set(desktop_file ${PREFIX}/${DATADIR}/applications/zooming.desktop)
set(metainfo_file ${PREFIX}/${DATADIR}/metainfo/org.zooming.zooming.metainfo.xml)
set(expected
  ${BINDIR}/zooming
  ${DATADIR}/applications/zooming.desktop
  ${DATADIR}/metainfo/org.zooming.zooming.metainfo.xml
  ${INCLUDEDIR}/newtrackbar/NewTrackBarWidget.h
  ${INCLUDEDIR}/newtrackbar/slider/UNewTrackBar.h
  ${INCLUDEDIR}/newtrackbar/slider/TrackGeometry.h
  ${INCLUDEDIR}/newtrackbar/platform/core/Panel.h
  ${INCLUDEDIR}/newtrackbar/platform/core/Form.h
  ${INCLUDEDIR}/newtrackbar/newtrackbar_export.h
  ${library_files}
  ${DESIGNERDIR}/libnewtrackbar_designer.so
  ${LIBDIR}/pkgconfig/newtrackbar.pc
  ${LIBDIR}/cmake/NewTrackBar/NewTrackBarConfig.cmake
  ${LIBDIR}/cmake/NewTrackBar/NewTrackBarConfigVersion.cmake
  ${LIBDIR}/cmake/NewTrackBar/NewTrackBarTargets.cmake)
foreach(f IN LISTS expected)
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

# Every library file carries the product's name: libnewtrackbar, and the Designer plugin.
file(GLOB_RECURSE libraries RELATIVE ${PREFIX} ${PREFIX}/*.so* ${PREFIX}/*.a)
foreach(f IN LISTS libraries)
  get_filename_component(name ${f} NAME)
  if(NOT name MATCHES "^libnewtrackbar(_designer)?\\.")
    message(FATAL_ERROR "a library without the product's name is installed: ${f}")
  endif()
endforeach()

# The slider's headers claim one folder, newtrackbar/, and a consumer's include path gets the
# include folder itself, nothing under it.
file(GLOB top RELATIVE ${PREFIX}/${INCLUDEDIR} ${PREFIX}/${INCLUDEDIR}/*)
if(NOT top STREQUAL "newtrackbar")
  message(FATAL_ERROR "the include folder holds more than newtrackbar/: ${top}")
endif()
# The CMake package gives the public targets only, none of the tree's building blocks.
file(STRINGS ${PREFIX}/${LIBDIR}/cmake/NewTrackBar/NewTrackBarTargets.cmake declared
  REGEX "^add_library\\(")
string(REGEX MATCHALL "NewTrackBar::[A-Za-z_]+" declared "${declared}")
if(NOT declared STREQUAL "NewTrackBar::NewTrackBar;NewTrackBar::Widget")
  message(FATAL_ERROR "the CMake package exports ${declared}, not NewTrackBar::NewTrackBar and "
    "NewTrackBar::Widget")
endif()
file(GLOB targets_files ${PREFIX}/${LIBDIR}/cmake/NewTrackBar/NewTrackBarTargets*.cmake)
foreach(f IN LISTS targets_files)
  file(STRINGS ${f} include_dirs REGEX "INTERFACE_INCLUDE_DIRECTORIES")
  foreach(line IN LISTS include_dirs)
    if(line MATCHES "${INCLUDEDIR}/")
      message(FATAL_ERROR "a consumer's include path gets more than ${INCLUDEDIR}/: ${line}")
    endif()
  endforeach()
endforeach()

# The icon at each size, a PNG whose header gives that width and height.
foreach(size 32 64 128 256)
  set(icon ${PREFIX}/${DATADIR}/icons/hicolor/${size}x${size}/apps/zooming.png)
  if(NOT EXISTS ${icon})
    message(FATAL_ERROR "no ${size}x${size} icon")
  endif()
  file(READ ${icon} signature HEX LIMIT 8)
  file(READ ${icon} dimensions HEX OFFSET 16 LIMIT 8)
  math(EXPR hex_size "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${hex_size}" 2 -1 digits)
  string(LENGTH "${digits}" n)
  math(EXPR pad "8 - ${n}")
  string(REPEAT "0" ${pad} zeros)
  string(TOLOWER "${zeros}${digits}${zeros}${digits}" want)
  if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT dimensions STREQUAL want)
    message(FATAL_ERROR "${icon} is not a ${size} x ${size} PNG (${signature} ${dimensions})")
  endif()
endforeach()

# The sample sequence, the frames the build rendered, under the data folder.
foreach(i RANGE 1 8)
  set(sample ${PREFIX}/${DATADIR}/zooming/sample/${i}.jpg)
  if(NOT EXISTS ${sample})
    message(FATAL_ERROR "the sample sequence's ${i}.jpg is not installed")
  endif()
  file(SHA256 ${sample} installed)
  file(SHA256 ${FRAMES_DIR}/${i}.jpg rendered)
  if(NOT installed STREQUAL rendered)
    message(FATAL_ERROR "${sample} is not the sample frame ${FRAMES_DIR}/${i}.jpg")
  endif()
endforeach()
# The installed program finds it beside itself, not in the build tree.
execute_process(COMMAND ${PREFIX}/${BINDIR}/zooming --help RESULT_VARIABLE rc OUTPUT_VARIABLE help)
string(FIND "${help}" "The sample sequence is in ${PREFIX}/${DATADIR}/zooming/sample.\n" at)
if(NOT rc EQUAL 0 OR at EQUAL -1)
  message(FATAL_ERROR "the installed zooming does not find its sample sequence (${rc}):\n${help}")
endif()

# The desktop entry starts the installed program by name with its icon; it opens the folder or
# the picture a file manager gives it, with none asks for one in the folder chooser, and has
# what it cannot open reported in a box, as its user reads no terminal.
file(READ ${desktop_file} desktop)
foreach(line "Exec=zooming --choose --error-box %f" "Icon=zooming" "MimeType=inode/directory;image/jpeg;")
  if(NOT desktop MATCHES "\n${line}\n")
    message(FATAL_ERROR "the desktop entry has no line ${line}:\n${desktop}")
  endif()
endforeach()
file(READ ${metainfo_file} metainfo)
if(NOT metainfo MATCHES "<launchable type=\"desktop-id\">zooming.desktop</launchable>")
  message(FATAL_ERROR "the AppStream metadata does not name the desktop entry")
endif()
if(DESKTOP_FILE_VALIDATE)
  run(COMMAND ${DESKTOP_FILE_VALIDATE} ${desktop_file})
else()
  message(STATUS "desktop-file-validate not found: desktop entry not validated")
endif()
if(APPSTREAMCLI)
  run(COMMAND ${APPSTREAMCLI} validate --no-net ${metainfo_file})
else()
  message(STATUS "appstreamcli not found: AppStream metadata not validated")
endif()

# The installed program runs from a folder of frames until it is stopped.
# Outside the system's folders, the program finds the library through the loader's path.
set(ENV{LD_LIBRARY_PATH} ${PREFIX}/${LIBDIR})
execute_process(COMMAND ${PREFIX}/${BINDIR}/zooming WORKING_DIRECTORY ${FRAMES_DIR} TIMEOUT 2
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc MATCHES "timeout")
  message(FATAL_ERROR "the installed zooming ended at once (${rc}):\n${out}")
endif()
unset(ENV{LD_LIBRARY_PATH})

# A program outside the tree finds the slider's package in the prefix, builds and runs.
run(COMMAND ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}
  -DCMAKE_PREFIX_PATH=${PREFIX} -DNEWTRACKBAR_INCLUDE_DIR=${PREFIX}/${INCLUDEDIR}
  "-DCMAKE_CXX_FLAGS=-Wall -Wextra -Wpedantic -Werror" -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_BUILD_TYPE=${BUILD_TYPE})
run(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR})
run(COMMAND ${WORK_DIR}/consumer)

# The package refuses what it cannot give: another major version, a component it lacks.
set(requests "2.0" "1.2 COMPONENTS Widget Spinner")
set(reasons "requested version" "NOT FOUND")
foreach(request why IN ZIP_LISTS requests reasons)
  set(probe ${WORK_DIR}-probe)
  file(REMOVE_RECURSE ${probe})
  file(WRITE ${probe}/src/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)\n"
    "project(Probe LANGUAGES CXX)\nfind_package(NewTrackBar ${request} REQUIRED)\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${probe}/src -B ${probe}/build
    -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX REPLACE "[ \n]+" " " out "${out}")
  if(rc EQUAL 0 OR NOT out MATCHES "${why}")
    message(FATAL_ERROR "find_package(NewTrackBar ${request}) did not fail with '${why}':\n${out}")
  endif()
endforeach()
