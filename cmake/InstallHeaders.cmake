# newtrackbar_install_headers(SUBDIR <folder under newtrackbar/, may be empty> FILES a.h ...)
# Installs headers under include/newtrackbar/, each in the folder it has in the tree (FILES may
# name a.h or core/a.h). Inside the tree they include each other as "platform/core/X.h"; the
# installed copies, made in the build folder's include/ tree, say
# <newtrackbar/platform/core/X.h>, so a consumer needs only the include folder on its path and its
# own platform/ or slider/ folders cannot be mistaken for ours.
include_guard(GLOBAL)

function(newtrackbar_install_headers)
  cmake_parse_arguments(ARG "" "SUBDIR" "FILES" ${ARGN})
  set(out_dir ${PROJECT_BINARY_DIR}/include/newtrackbar)
  if(ARG_SUBDIR)
    string(APPEND out_dir /${ARG_SUBDIR})
  endif()
  foreach(header IN LISTS ARG_FILES)
    set(source ${CMAKE_CURRENT_SOURCE_DIR}/${header})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    file(READ ${source} text)
    string(REGEX REPLACE "#include \"((platform|slider)/[^\"]+)\"" "#include <newtrackbar/\\1>" text "${text}")
    set(output ${out_dir}/${header})
    # Rewritten only when it changes, so that a fresh configure rebuilds nothing.
    set(old "")
    if(EXISTS ${output})
      file(READ ${output} old)
    endif()
    if(NOT old STREQUAL text)
      file(WRITE ${output} "${text}")
    endif()
    file(RELATIVE_PATH installed ${PROJECT_BINARY_DIR}/include ${output})
    get_filename_component(folder ${installed} DIRECTORY)
    install(FILES ${output} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${folder}
      COMPONENT Development)
  endforeach()
endfunction()
