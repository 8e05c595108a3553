# Builds the Debian packages with CPack and checks each one's name, control fields and
# contents: zooming holds the program, its desktop files and its manual page, with the
# libraries it needs as dependencies; libnewtrackbar1 holds the shared library, whose name,
# SONAME and exported symbols are checked, against its symbols file too; libnewtrackbar-dev holds every file the slider's
# development files install and nothing of the program. All three unpack side by side into a
# scratch root, where programs outside the tree build against the slider (with CMake, and with
# a bare compiler command and pkg-config) and run.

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

foreach(tool DPKG_DEB DPKG_GENSYMBOLS GZIP)
  if(NOT ${tool})
    message(FATAL_ERROR "${tool} is needed to check the packages")
  endif()
endforeach()
file(REMOVE_RECURSE ${OUT_DIR})
run(log ${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${OUT_DIR})
run(arch dpkg --print-architecture)
string(STRIP "${arch}" arch)
set(library_package libnewtrackbar${SOVERSION})
set(program_deb ${OUT_DIR}/zooming_${VERSION}_${arch}.deb)
set(library_deb ${OUT_DIR}/${library_package}_${VERSION}_${arch}.deb)
set(dev_deb ${OUT_DIR}/libnewtrackbar-dev_${VERSION}_${arch}.deb)
file(GLOB made ${OUT_DIR}/*.deb)
list(SORT made)
set(want ${dev_deb} ${library_deb} ${program_deb})
if(NOT made STREQUAL want)
  message(FATAL_ERROR "made ${made}, not ${want}\n${log}")
endif()

# Control fields. The program's dependencies are those of its libraries, found by
# dpkg-shlibdeps, the slider's among them; the development files need Qt's development
# package and the library of their own version.
run(fields ${DPKG_DEB} --field ${program_deb})
require_field("${fields}" Package zooming)
require_field("${fields}" Version ${VERSION})
require_field("${fields}" Architecture ${arch})
require_field("${fields}" Section graphics)
foreach(library ${library_package} libqt6widgets6 libqt6gui6 libqt6core6 libjpeg62-turbo qt6-base-abi libc6)
  if(NOT fields MATCHES "\nDepends:[^\n]*${library}[ ,(\n]")
    message(FATAL_ERROR "the program's package does not depend on ${library}:\n${fields}")
  endif()
endforeach()
if(NOT fields MATCHES "\nDepends:[^\n]*${library_package} \\(>= ${VERSION}\\)")
  message(FATAL_ERROR "the program's package takes an older ${library_package}:\n${fields}")
endif()
require_field("${fields}" Recommends qt6-wayland)
string(REGEX MATCH "\nDescription: [^\n]*" program_summary "${fields}")

run(fields ${DPKG_DEB} --field ${library_deb})
require_field("${fields}" Package ${library_package})
require_field("${fields}" Version ${VERSION})
require_field("${fields}" Architecture ${arch})
require_field("${fields}" Section libs)
foreach(library libqt6widgets6 libc6)
  if(NOT fields MATCHES "\nDepends:[^\n]*${library}[ ,(\n]")
    message(FATAL_ERROR "the library's package does not depend on ${library}:\n${fields}")
  endif()
endforeach()
# The slider needs no picture decoder, and no one Qt build: a Qt update must not break it.
foreach(library libjpeg62-turbo qt6-base-abi)
  if(fields MATCHES "\nDepends:[^\n]*${library}[ ,(\n]")
    message(FATAL_ERROR "the library's package depends on ${library}:\n${fields}")
  endif()
endforeach()
string(REGEX MATCH "\nDescription: [^\n]*" library_summary "${fields}")
# ldconfig runs from Debian's trigger, not from maintainer scripts.
run(triggers ${DPKG_DEB} --info ${library_deb} triggers)
if(NOT triggers MATCHES "^activate-noawait ldconfig\n")
  message(FATAL_ERROR "the library's package has no ldconfig trigger:\n${triggers}")
endif()
run(shlibs ${DPKG_DEB} --info ${library_deb} shlibs)
if(NOT shlibs MATCHES "^libnewtrackbar ${SOVERSION} ${library_package} \\(>= ${VERSION}\\)")
  message(FATAL_ERROR "the library's package tells dpkg-shlibdeps otherwise:\n${shlibs}")
endif()

run(fields ${DPKG_DEB} --field ${dev_deb})
require_field("${fields}" Package libnewtrackbar-dev)
require_field("${fields}" Version ${VERSION})
require_field("${fields}" Architecture ${arch})
require_field("${fields}" Section libdevel)
if(NOT fields MATCHES "\nDepends: [^\n]*qt6-base-dev[ ,\n]"
    OR NOT fields MATCHES "\nDepends: [^\n]*${library_package} \\(= ${VERSION}\\)")
  message(FATAL_ERROR "the development package does not depend on Qt's and on "
    "${library_package} (= ${VERSION}):\n${fields}")
endif()
string(REGEX MATCH "\nDescription: [^\n]*" dev_summary "${fields}")
if(NOT dev_summary MATCHES "development files" OR dev_summary STREQUAL program_summary)
  message(FATAL_ERROR "the development package has no summary of its own:${dev_summary}")
endif()
if(NOT library_summary MATCHES "shared library" OR library_summary STREQUAL dev_summary)
  message(FATAL_ERROR "the library's package has no summary of its own:${library_summary}")
endif()

# Contents: each package holds its install component whole, and nothing of the other.
package_files(program_files ${program_deb})
package_files(library_files ${library_deb})
package_files(dev_files ${dev_deb})
component_files(runtime_files Runtime)
component_files(library_component_files Library)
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
set(library_so usr/${LIBDIR}/libnewtrackbar.so.${SOVERSION})
# The API reference, when the build made it: HTML in the package's documentation folder, the
# Qt help file where Qt's own are.
set(doc_html usr/${DATADIR}/doc/libnewtrackbar-dev/html)
set(DOC_FILES)
if(DOCS)
  list(APPEND DOC_FILES ${doc_html}/index.html ${doc_html}/classslider_1_1TNewTrackBar.html)
  if(QCH_DIR)
    list(APPEND DOC_FILES usr/${QCH_DIR}/newtrackbar.qch)
  endif()
endif()
require_files("the library's package" "${library_files}" ${library_component_files}
  ${library_so}
  usr/${LIBDIR}/libnewtrackbar.so.${VERSION}
  usr/${DATADIR}/doc/${library_package}/copyright
  usr/${DATADIR}/doc/${library_package}/changelog.gz)
require_files("the development package" "${dev_files}" ${development_files}
  usr/${INCLUDEDIR}/newtrackbar/slider/UNewTrackBar.h
  usr/${INCLUDEDIR}/newtrackbar/platform/core/Form.h
  usr/${INCLUDEDIR}/newtrackbar/newtrackbar_export.h
  usr/${LIBDIR}/libnewtrackbar.so
  usr/${LIBDIR}/pkgconfig/newtrackbar.pc
  usr/${LIBDIR}/cmake/NewTrackBar/NewTrackBarConfig.cmake
  usr/${LIBDIR}/cmake/NewTrackBar/NewTrackBarConfigVersion.cmake
  usr/${DATADIR}/doc/libnewtrackbar-dev/copyright
  usr/${DATADIR}/doc/libnewtrackbar-dev/changelog.gz
  ${DOC_FILES})
foreach(path IN LISTS program_files)
  if(path MATCHES "/include/|\\.a$|\\.so|/cmake/|/plugins/")
    message(FATAL_ERROR "the program's package holds a library or a development file: ${path}")
  endif()
endforeach()
foreach(path IN LISTS library_files)
  if(NOT path MATCHES "^usr/${LIBDIR}/libnewtrackbar\\.so\\.${SOVERSION}(\\.|$)"
      AND NOT path MATCHES "^usr/${DATADIR}/doc/${library_package}/")
    message(FATAL_ERROR "the library's package holds more than the library: ${path}")
  endif()
endforeach()
foreach(path IN LISTS dev_files)
  if(path MATCHES "^usr/${BINDIR}/|^usr/${DATADIR}/(applications|icons|metainfo|man)/")
    message(FATAL_ERROR "the development package holds a file of the program: ${path}")
  endif()
  if(path MATCHES "\\.so\\.")
    message(FATAL_ERROR "the development package holds a versioned library: ${path}")
  endif()
endforeach()
set(all_files ${program_files} ${library_files} ${dev_files})
list(LENGTH all_files listed)
list(REMOVE_DUPLICATES all_files)
list(LENGTH all_files distinct)
if(NOT listed EQUAL distinct)
  message(FATAL_ERROR "two packages hold the same file: they cannot be installed together")
endif()

# Unpacked side by side, as dpkg would install them.
set(root ${OUT_DIR}/root)
foreach(deb ${program_deb} ${library_deb} ${dev_deb})
  run(ignored ${DPKG_DEB} -x ${deb} ${root})
endforeach()

# The reference documents the control's write rules, and the help file is one that Qt's help
# engine reads, under the library's own namespace.
if(DOCS)
  file(READ ${root}/${doc_html}/classslider_1_1TNewTrackBar.html page)
  if(NOT page MATCHES "Writes below 5 store 5")
    message(FATAL_ERROR "the reference does not document TNewTrackBar::SetRange")
  endif()
  if(QCH_DIR)
    set(qch ${root}/usr/${QCH_DIR}/newtrackbar.qch)
    file(READ ${qch} magic LIMIT 15)
    file(STRINGS ${qch} namespace REGEX "org\\.zooming\\.newtrackbar\\.")
    if(NOT magic MATCHES "^SQLite format 3" OR NOT namespace)
      message(FATAL_ERROR "${qch} is no Qt help file of the org.zooming.newtrackbar namespace")
    endif()
  endif()
endif()

# The library: its SONAME carries the major version, the link names that, and it exports the
# classes and functions of the installed headers: nothing of the layer's inner classes, of the
# standard library's templates or of the linker's own.
run(dynamic ${READELF} -d ${root}/${library_so})
if(NOT dynamic MATCHES "\\(SONAME\\) +Library soname: \\[libnewtrackbar\\.so\\.${SOVERSION}\\]")
  message(FATAL_ERROR "${library_so} has no SONAME libnewtrackbar.so.${SOVERSION}:\n${dynamic}")
endif()
if(dynamic MATCHES "\\(NEEDED\\) +Shared library: \\[libjpeg")
  message(FATAL_ERROR "${library_so} links a picture decoder:\n${dynamic}")
endif()
file(READ_SYMLINK ${root}/usr/${LIBDIR}/libnewtrackbar.so link)
if(NOT link STREQUAL "libnewtrackbar.so.${SOVERSION}")
  message(FATAL_ERROR "libnewtrackbar.so points at ${link}")
endif()
run(symbols ${NM} -D --defined-only -C ${root}/${library_so})
string(REGEX MATCHALL "[^\n]+" symbols "${symbols}")
set(exported "")
set(stray "")
foreach(line IN LISTS symbols)
  string(REGEX REPLACE "^[0-9a-f]* [A-Za-z] " "" name "${line}")
  string(APPEND exported "${name}\n")
  if(NOT name MATCHES "^((vtable|typeinfo|typeinfo name) for |non-virtual thunk to )?(platform|slider)::"
      AND NOT name MATCHES "^(QtPrivate::QMetaType(InterfaceWrapper|ForType)|QMetaTypeId2)<")
    string(APPEND stray "${name}\n")
  endif()
endforeach()
if(stray)
  message(FATAL_ERROR "${library_so} exports more than its API:\n${stray}")
endif()
foreach(inner ControlWidget JpegDecoder DecodeScheduler TJPEGImage ReadyToDraw WhenDecoded DecodeAhead
    KeepErrorBoxesInFront ColorToRGB TLabel TTimer)
  if(exported MATCHES "platform::${inner}[:(]")
    message(FATAL_ERROR "${library_so} exports the layer's inner ${inner}:\n${exported}")
  endif()
endforeach()
foreach(api "slider::TNewTrackBar::SetPosition" "slider::NewTrackBarWidget::staticMetaObject"
    "platform::TForm::TForm" "typeinfo for platform::TControl")
  string(FIND "${exported}" "${api}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${library_so} does not export ${api}")
  endif()
endforeach()

# Every symbol the library exports is in packaging/libnewtrackbar1.symbols, and every symbol
# there is exported, under the same name: one lost or changed breaks the programs built against
# the library, one added is API the file must record. dpkg-gensymbols forgives the loss of a
# symbol that the version being built brought, as no release had it yet; judged as a later
# version, every symbol the file lists must be there.
set(symbols_file ${SOURCE_DIR}/packaging/${library_package}.symbols)
file(MAKE_DIRECTORY ${OUT_DIR}/symbols)
execute_process(COMMAND ${DPKG_GENSYMBOLS} -p${library_package} -v${VERSION}+next -P${OUT_DIR}/symbols
    -e${root}/${library_so} -I${symbols_file} -c4 -O${OUT_DIR}/symbols/${library_package}.symbols
  WORKING_DIRECTORY ${OUT_DIR}/symbols RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${library_so} does not export what ${symbols_file} lists "
    "(+ exported, not listed; - listed, not exported):\n${out}${err}"
    "A symbol lost or changed breaks the programs built against ${library_package}. When the "
    "change is meant, write the file anew from this build and commit it with the change:\n"
    "  scripts/symbols.sh ${BUILD_DIR}")
endif()
run(shipped ${DPKG_DEB} --info ${library_deb} symbols)
if(NOT shipped MATCHES "^libnewtrackbar\\.so\\.${SOVERSION} ${library_package} #MINVER#\n _Z")
  message(FATAL_ERROR "${library_deb} has no symbols file of its library:\n${shipped}")
endif()

# The documentation: the changelog's latest entry is this version; the copyright file is in
# Debian's machine-readable format and grants the licence of the LICENSE file.
file(READ ${SOURCE_DIR}/LICENSE license)
foreach(package zooming ${library_package} libnewtrackbar-dev)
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

# A program without CMake: one compiler command with what pkg-config says of newtrackbar,
# found in the unpacked package only, then run with the unpacked library.
if(NOT PKG_CONFIG)
  message(FATAL_ERROR "pkg-config is needed to check the pkg-config module")
endif()
set(ENV{PKG_CONFIG_PATH} ${root}/usr/${LIBDIR}/pkgconfig)
run(modversion ${PKG_CONFIG} --modversion newtrackbar)
string(STRIP "${modversion}" modversion)
if(NOT modversion STREQUAL VERSION)
  message(FATAL_ERROR "pkg-config gives newtrackbar ${modversion}, the package is ${VERSION}")
endif()
run(flags ${PKG_CONFIG} --cflags --libs newtrackbar)
string(STRIP "${flags}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
set(folders "")
foreach(flag IN LISTS flags)
  if(flag MATCHES "^-([IL])(.*)$")
    set(kind ${CMAKE_MATCH_1})
    cmake_path(NORMAL_PATH CMAKE_MATCH_2 OUTPUT_VARIABLE folder)
    string(REGEX REPLACE "/$" "" folder "${folder}")
    list(APPEND folders "-${kind}${folder}")
  endif()
endforeach()
if(NOT "-I${root}/usr/${INCLUDEDIR}" IN_LIST folders OR NOT "-L${root}/usr/${LIBDIR}" IN_LIST folders)
  message(FATAL_ERROR "pkg-config's flags do not lead into the unpacked package: ${flags}")
endif()
set(extra -Wall -Wextra -Wpedantic -Werror)
if(SANITIZE)
  list(APPEND extra -fsanitize=address,undefined)
endif()
set(bare ${OUT_DIR}/bare-consumer)
run(ignored ${CXX_COMPILER} ${extra} ${PKGCONFIG_DIR}/main.cpp ${flags} -o ${bare})
run(dynamic ${READELF} -d ${bare})
if(NOT dynamic MATCHES "\\(NEEDED\\) +Shared library: \\[libnewtrackbar\\.so\\.${SOVERSION}\\]")
  message(FATAL_ERROR "the bare consumer does not run with libnewtrackbar.so.${SOVERSION}:\n${dynamic}")
endif()
set(ENV{LD_LIBRARY_PATH} ${root}/usr/${LIBDIR})
run(said ${bare})
unset(ENV{LD_LIBRARY_PATH})
unset(ENV{PKG_CONFIG_PATH})
if(NOT said MATCHES "widget ok, control ok")
  message(FATAL_ERROR "the bare consumer says: ${said}")
endif()

# The Designer plugin lies where Qt itself, asked apart from our build, looks for plugins.
if(QTPATHS)
  run(plugins ${QTPATHS} --query QT_INSTALL_PLUGINS)
  string(STRIP "${plugins}" plugins)
  if(NOT EXISTS ${root}${plugins}/designer/libnewtrackbar_designer.so)
    message(FATAL_ERROR "libnewtrackbar-dev puts its Designer plugin elsewhere than Qt's ${plugins}/designer")
  endif()
endif()
