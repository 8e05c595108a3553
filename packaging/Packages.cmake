# The Debian packages, made by `cpack -G DEB` from the install components: zooming holds the
# program with its desktop files and manual page (Runtime); libnewtrackbar1 holds the shared
# library that the program and other programs run with (Library); libnewtrackbar-dev holds what
# a developer builds against (Development): the slider's headers, the library's link, its
# CMake and pkg-config packages, its API reference and its Qt Designer plugin. Each carries the
# copyright and the changelog in its documentation folder.
set(zooming_runtime_package zooming)
set(zooming_library_package libnewtrackbar${PROJECT_VERSION_MAJOR})
set(zooming_development_package libnewtrackbar-dev)
set(zooming_components Runtime Library Development)
set(zooming_packages ${zooming_runtime_package} ${zooming_library_package} ${zooming_development_package})
foreach(component package IN ZIP_LISTS zooming_components zooming_packages)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

# Stripping (cpack, or cmake --install --strip) leaves static libraries whole; drop their
# debugging and comment sections too, as Debian does for the static libraries it ships.
string(CONFIGURE [[
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
      if(file MATCHES "\\.a$")
        execute_process(COMMAND "@CMAKE_STRIP@" --strip-debug --remove-section=.comment
          --remove-section=.note --enable-deterministic-archives "$ENV{DESTDIR}${file}"
          RESULT_VARIABLE rc)
        if(NOT rc EQUAL 0)
          message(FATAL_ERROR "could not strip ${file}")
        endif()
      endif()
    endforeach()
  endif()
]] zooming_strip_archives @ONLY)
if(CMAKE_STRIP)
  install(CODE "${zooming_strip_archives}" COMPONENT Development)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${zooming_components})
set(CPACK_PACKAGE_NAME ${zooming_runtime_package})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Zooming developers")
set(CPACK_PACKAGE_CONTACT "Zooming developers <zooming@localhost>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Each package's description begins with its own summary line; CPack would put one shared
# summary in front of both, so the summary is dropped when cpack runs.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/CPackProject.cmake)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${zooming_runtime_package})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION graphics)
# On a Wayland desktop the viewer runs as a Wayland client when Qt's Wayland platform is there,
# and through the X11 compatibility layer otherwise.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_RECOMMENDS qt6-wayland)
# The program maps an error box anew through Qt's platform window, a private Qt interface that
# holds only for the Qt release it was built with: Debian's Qt provides qt6-base-abi for that.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "qt6-base-abi (= ${Qt6_VERSION})")
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "viewer for a zoom sequence of eight pictures, stepped by a jog slider
Zooming shows the JPEG pictures 1.jpg to 8.jpg of a folder, given on its
command line or chosen at start, one at a time, and steps through them while
the user holds a spring-loaded jog slider above or below its centre. A sample
zoom sequence comes with it.")

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME ${zooming_library_package})
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
# A shlibs file, so that dpkg-shlibdeps makes whatever links libnewtrackbar.so.1 depend on this
# package.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION "jog slider control for Qt programs - shared library
NewTrackBar is the slider of the Zooming viewer as a control for other
programs: a track with long and short ticks, and a thumb drawn from a picture
of your own that the user drags with the mouse, over the values 0 to a range.
.
This package holds the shared library that programs using it run with.")
# dpkg-shlibdeps finds the library that the program links in the build, and learns from a
# shlibs.local file which package provides it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/slider)
configure_file(${CMAKE_CURRENT_LIST_DIR}/ShlibsLocal.cmake.in
  ${PROJECT_BINARY_DIR}/packaging/ShlibsLocal.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_BINARY_DIR}/packaging/ShlibsLocal.cmake)
# The library's package runs ldconfig through a trigger, not through maintainer scripts.
configure_file(${CMAKE_CURRENT_LIST_DIR}/LdconfigTrigger.cmake.in
  ${PROJECT_BINARY_DIR}/packaging/LdconfigTrigger.cmake @ONLY)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_BINARY_DIR}/packaging/LdconfigTrigger.cmake)

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${zooming_development_package})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "qt6-base-dev")
# The development package needs the library of its own version; cpack writes the dependency
# "libnewtrackbar1 (= version)" from the component's dependency.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS Library)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "jog slider control for Qt programs - development files
NewTrackBar is the slider of the Zooming viewer as a control for other
programs: a track with long and short ticks, and a thumb drawn from a picture
of your own that the user drags with the mouse, over the values 0 to a range.
.
This package holds its headers, the link to its shared library, its CMake
package (find_package(NewTrackBar)), its pkg-config module (newtrackbar), its
API reference in HTML and as a Qt help file, and its Qt Designer plugin.")
include(CPack)
