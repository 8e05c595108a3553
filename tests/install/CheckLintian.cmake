# Runs lintian, Debian's package checker, on the three packages that CheckPackage.cmake made.
# No error and no warning may remain, except those about the placeholder maintainer address
# (zooming@localhost), in the control fields and in the changelog's signature.

find_program(LINTIAN lintian)
if(NOT LINTIAN)
  message("lintian is not installed: the packages are not checked")
  return()
endif()
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch
  OUTPUT_STRIP_TRAILING_WHITESPACE)

foreach(package zooming libnewtrackbar1 libnewtrackbar-dev)
  set(deb ${DEB_DIR}/${package}_${VERSION}_${arch}.deb)
  if(NOT EXISTS ${deb})
    message(FATAL_ERROR "no ${deb}")
  endif()
  execute_process(COMMAND ${LINTIAN} --fail-on none ${deb}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "lintian failed (${rc}) on ${deb}:\n${out}${err}")
  endif()
  message("lintian ${package}:\n${out}")
  string(REGEX MATCHALL "[^\n]+" lines "${out}")
  set(found)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[EW]: " AND NOT line MATCHES
        "^E: ${package}: bogus-mail-host(-in-debian-changelog)? (Maintainer )?zooming@localhost( |$)")
      string(APPEND found "${line}\n")
    endif()
  endforeach()
  if(found)
    message(FATAL_ERROR "lintian finds fault with ${package}:\n${found}")
  endif()
endforeach()
