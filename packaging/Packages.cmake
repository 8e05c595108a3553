# The Debian packages, made by `cpack -G DEB` from the install components: zooming holds the
# program with its desktop files and manual page (Runtime); libnewtrackbar-dev holds what a
# developer builds against (Development): the slider's headers, static libraries and CMake
# package, and its Qt Designer plugin. Each carries the copyright and the changelog in its
# documentation folder.
set(zooming_runtime_package zooming)
set(zooming_development_package libnewtrackbar-dev)
set(zooming_components Runtime Development)
set(zooming_packages ${zooming_runtime_package} ${zooming_development_package})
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
set(CPACK_COMPONENTS_ALL Runtime Development)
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
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "viewer for a zoom sequence of eight pictures, stepped by a jog slider
Zooming shows the JPEG pictures 1.jpg to 8.jpg of the folder it is started in,
one at a time, and steps through them while the user holds a spring-loaded jog
slider above or below its centre.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${zooming_development_package})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "qt6-base-dev, libjpeg-dev | libjpeg62-turbo-dev")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "jog slider control for Qt programs - development files
NewTrackBar is the slider of the Zooming viewer as a control for other
programs: a track with long and short ticks, and a thumb drawn from a picture
of your own that the user drags with the mouse, over the values 0 to a range.
.
This package holds its headers, its static libraries, its CMake package
(find_package(NewTrackBar)) and its Qt Designer plugin.")
include(CPack)
