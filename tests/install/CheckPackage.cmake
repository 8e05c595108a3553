# Builds the Debian packages with CPack and checks each one's name, control fields and
# contents: zooming holds the program, its desktop files and its manual page, with the
# libraries it needs as dependencies; libnewtrackbar-dev holds every file the slider's
# development files install and nothing of the program. Both unpack side by side into a
# scratch root, where a program outside the tree builds against the slider and runs.

cmake_minimum_required(VERSION 3.25)

function(run out_var)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}${err}")
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

function(require_field fields name want)
  if(NOT fields MATCHES "(^|\n)${name}: ([^\n]*)")
    message(FATAL_ERROR "no ${name} field:\n${fields}")
  endif()
  if(NOT CMAKE_MATCH_2 STREQUAL want)
    message(FATAL_ERROR "${name} is '${CMAKE_MATCH_2}', not '${want}'")
  endif()
endfunction()

# The files (not folders) of a package, as paths from the root: usr/bin/zooming ...
function(package_files out_var deb)
  run(listing ${DPKG_DEB} --contents ${deb})
  string(REGEX MATCHALL "[^\n]+" lines "${listing}")
  set(files)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[-l][^ ]* .* \\./([^ ]+)( -> .*)?$")
      list(APPEND files ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(${out_var} ${files} PARENT_SCOPE)
endfunction()

# The files one install component puts under the packages' prefix, /usr.
function(component_files out_var component)
  set(stage ${OUT_DIR}/stage-${component})
  file(REMOVE_RECURSE ${stage})
  set(ENV{DESTDIR} ${stage})
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --component ${component}
    --prefix /usr RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  unset(ENV{DESTDIR})
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "installing ${component} failed:\n${out}")
  endif()
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${stage} ${stage}/*)
  set(${out_var} ${files} PARENT_SCOPE)
endfunction()

function(require_files what files)
  foreach(path IN LISTS ARGN)
    if(NOT path IN_LIST files)
      string(REPLACE ";" "\n" listing "${files}")
      message(FATAL_ERROR "${what} lacks ${path}:\n${listing}")
    endif()
  endforeach()
endfunction()

foreach(tool DPKG_DEB GZIP)
  if(NOT ${tool})
    message(FATAL_ERROR "${tool} is needed to check the packages")
  endif()
endforeach()
file(REMOVE_RECURSE ${OUT_DIR})
run(log ${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${OUT_DIR})
run(arch dpkg --print-architecture)
string(STRIP "${arch}" arch)
set(program_deb ${OUT_DIR}/zooming_${VERSION}_${arch}.deb)
set(dev_deb ${OUT_DIR}/libnewtrackbar-dev_${VERSION}_${arch}.deb)
file(GLOB made ${OUT_DIR}/*.deb)
list(SORT made)
set(want ${dev_deb} ${program_deb})
if(NOT made STREQUAL want)
  message(FATAL_ERROR "made ${made}, not ${want}\n${log}")
endif()

# Control fields. The program's dependencies are those of its libraries, found by
# dpkg-shlibdeps; the development files need Qt's and libjpeg's development packages.
run(fields ${DPKG_DEB} --field ${program_deb})
require_field("${fields}" Package zooming)
require_field("${fields}" Version ${VERSION})
require_field("${fields}" Architecture ${arch})
require_field("${fields}" Section graphics)
foreach(library libqt6widgets6 libqt6gui6 libqt6core6 libjpeg62-turbo libc6)
  if(NOT fields MATCHES "\nDepends:[^\n]*${library}[ ,(\n]")
    message(FATAL_ERROR "the program's package does not depend on ${library}:\n${fields}")
  endif()
endforeach()
string(REGEX MATCH "\nDescription: [^\n]*" program_summary "${fields}")

run(fields ${DPKG_DEB} --field ${dev_deb})
require_field("${fields}" Package libnewtrackbar-dev)
require_field("${fields}" Version ${VERSION})
require_field("${fields}" Architecture ${arch})
require_field("${fields}" Section libdevel)
if(NOT fields MATCHES "\nDepends: [^\n]*qt6-base-dev[ ,\n]"
    OR NOT fields MATCHES "\nDepends: [^\n]*libjpeg-dev \\| libjpeg62-turbo-dev[ ,\n]")
  message(FATAL_ERROR "the development package does not depend on Qt's and libjpeg's:\n${fields}")
endif()
string(REGEX MATCH "\nDescription: [^\n]*" dev_summary "${fields}")
if(NOT dev_summary MATCHES "development files" OR dev_summary STREQUAL program_summary)
  message(FATAL_ERROR "the development package has no summary of its own:${dev_summary}")
endif()

# Contents: each package holds its install component whole, and nothing of the other.
package_files(program_files ${program_deb})
package_files(dev_files ${dev_deb})
component_files(runtime_files Runtime)
component_files(development_files Development)
require_files("the program's package" "${program_files}" ${runtime_files}
  usr/${BINDIR}/zooming
  usr/${DATADIR}/applications/zooming.desktop
  usr/${DATADIR}/metainfo/org.zooming.zooming.metainfo.xml
  usr/${DATADIR}/icons/hicolor/32x32/apps/zooming.png
  usr/${DATADIR}/icons/hicolor/256x256/apps/zooming.png
  usr/${DATADIR}/man/man1/zooming.1.gz
  usr/${DATADIR}/doc/zooming/copyright
  usr/${DATADIR}/doc/zooming/changelog.gz)
require_files("the development package" "${dev_files}" ${development_files}
  usr/${INCLUDEDIR}/newtrackbar/slider/UNewTrackBar.h
  usr/${INCLUDEDIR}/newtrackbar/platform/Form.h
  usr/${LIBDIR}/libnewtrackbar.a
  usr/${LIBDIR}/libplatform.a
  usr/${LIBDIR}/cmake/NewTrackBar/NewTrackBarConfig.cmake
  usr/${LIBDIR}/cmake/NewTrackBar/NewTrackBarConfigVersion.cmake
  usr/${DATADIR}/doc/libnewtrackbar-dev/copyright
  usr/${DATADIR}/doc/libnewtrackbar-dev/changelog.gz)
foreach(path IN LISTS program_files)
  if(path MATCHES "/include/|\\.a$|/cmake/|/plugins/")
    message(FATAL_ERROR "the program's package holds a development file: ${path}")
  endif()
  if(path IN_LIST dev_files)
    message(FATAL_ERROR "both packages hold ${path}: they cannot be installed together")
  endif()
endforeach()
foreach(path IN LISTS dev_files)
  if(path MATCHES "^usr/${BINDIR}/|^usr/${DATADIR}/(applications|icons|metainfo|man)/")
    message(FATAL_ERROR "the development package holds a file of the program: ${path}")
  endif()
endforeach()

# Unpacked side by side, as dpkg would install them.
set(root ${OUT_DIR}/root)
run(ignored ${DPKG_DEB} -x ${program_deb} ${root})
run(ignored ${DPKG_DEB} -x ${dev_deb} ${root})

# The documentation: the changelog's latest entry is this version; the copyright file is in
# Debian's machine-readable format and grants the licence of the LICENSE file.
file(READ ${SOURCE_DIR}/LICENSE license)
foreach(package zooming libnewtrackbar-dev)
  run(changelog ${GZIP} -dc ${root}/usr/${DATADIR}/doc/${package}/changelog.gz)
  if(NOT changelog MATCHES "^zooming \\(([^)]*)\\) ")
    message(FATAL_ERROR "${package}'s changelog does not start with an entry:\n${changelog}")
  endif()
  if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
    message(FATAL_ERROR "${package}'s changelog ends at ${CMAKE_MATCH_1}, the package is "
      "${VERSION}: add an entry for it to packaging/changelog")
  endif()
  file(READ ${root}/usr/${DATADIR}/doc/${package}/copyright copyright)
  if(NOT copyright MATCHES "^Format: [^\n]*copyright-format/1.0/\n")
    message(FATAL_ERROR "${package}'s copyright file is not machine-readable:\n${copyright}")
  endif()
  # The licence as the copyright file gives it: each line indented, blank lines as " .".
  string(REGEX MATCH "\nLicense: Expat\n( [^\n]*\n)+$" granted "${copyright}")
  string(REGEX REPLACE "^\nLicense: Expat\n" "" granted "${granted}")
  string(REGEX REPLACE "(^|\n) \\.\n" "\\1\n" granted "${granted}")
  string(REGEX REPLACE "(^|\n) " "\\1" granted "${granted}")
  string(FIND "${license}" "${granted}" at)
  if(granted STREQUAL "" OR at LESS 0)
    message(FATAL_ERROR "${package}'s copyright file grants another licence than LICENSE:\n"
      "${granted}")
  endif()
endforeach()
run(manual ${GZIP} -dc ${root}/usr/${DATADIR}/man/man1/zooming.1.gz)
if(NOT manual MATCHES "^\\.TH ZOOMING 1 [^\n]*${VERSION}")
  message(FATAL_ERROR "the manual page is not zooming(1) of version ${VERSION}:\n${manual}")
endif()

# A program outside the tree builds against the unpacked development package, and only
# against it, and runs: the consumer, and the Qt widget's example beside the driver that drags
# its slider and reads its label.
function(build_against_root name source_dir program)
  set(build ${OUT_DIR}/${name}-build)
  run(ignored ${CMAKE_COMMAND} -S ${source_dir} -B ${build} ${ARGN}
    -DCMAKE_PREFIX_PATH=${root}/usr -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_BUILD_TYPE=${BUILD_TYPE})
  file(STRINGS ${build}/CMakeCache.txt found REGEX "^NewTrackBar_DIR:")
  if(NOT found STREQUAL "NewTrackBar_DIR:PATH=${root}/usr/${LIBDIR}/cmake/NewTrackBar")
    message(FATAL_ERROR "the ${name} found the slider elsewhere: ${found}")
  endif()
  run(ignored ${CMAKE_COMMAND} --build ${build})
  run(ignored ${build}/${program})
endfunction()
build_against_root(consumer ${CONSUMER_DIR} consumer)
build_against_root(example ${DRIVER_DIR} drive_jog -DEXAMPLE_DIR=${EXAMPLE_DIR})

# The Designer plugin lies where Qt itself, asked apart from our build, looks for plugins.
if(QTPATHS)
  run(plugins ${QTPATHS} --query QT_INSTALL_PLUGINS)
  string(STRIP "${plugins}" plugins)
  if(NOT EXISTS ${root}${plugins}/designer/libnewtrackbar_designer.so)
    message(FATAL_ERROR "libnewtrackbar-dev puts its Designer plugin elsewhere than Qt's ${plugins}/designer")
  endif()
endif()
