# Runs lintian, Debian's package checker, on the three packages that CheckPackage.cmake made.
# No error and no warning may remain, except those about the placeholder maintainer address
# (zooming@localhost), in the control fields and in the changelog's signature. With
# -DHARDENED=ON (packages built with Debian's hardening flags, as scripts/package.sh builds
# them) no hardening tag may remain either, not even at lintian's informational level, except
# hardening-no-fortify-functions: lintian gives it to a binary that calls memcpy or read only
# where the compiler proved the buffer big enough, and so kept the plain call.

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
  execute_process(COMMAND ${LINTIAN} --fail-on none --display-info ${deb}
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
    if(HARDENED AND line MATCHES "^I: ${package}: hardening-"
        AND NOT line MATCHES "^I: ${package}: hardening-no-fortify-functions ")
      string(APPEND found "${line}\n")
    endif()
  endforeach()
  if(found)
    message(FATAL_ERROR "lintian finds fault with ${package}:\n${found}")
  endif()
endforeach()
