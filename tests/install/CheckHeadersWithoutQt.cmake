# Every installed header compiles alone with only the install's include folder on the path, no
# Qt's: a program may use the control without Qt's headers, and another backend can implement
# what the headers declare. The widget's face is Qt's by nature.
#   cmake -DPREFIX=... -DINCLUDEDIR=include -DCXX_COMPILER=... -P CheckHeadersWithoutQt.cmake
set(include_dir ${PREFIX}/${INCLUDEDIR})
file(GLOB_RECURSE headers RELATIVE ${include_dir} ${include_dir}/newtrackbar/*.h)
if(NOT headers)
  message(FATAL_ERROR "no header installed under ${include_dir}/newtrackbar")
endif()
set(work ${PREFIX}/../headers-without-qt)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})
set(failed "")
foreach(header IN LISTS headers)
  if(header STREQUAL "newtrackbar/NewTrackBarWidget.h")
    continue()
  endif()
  string(MAKE_C_IDENTIFIER ${header} name)
  file(WRITE ${work}/${name}.cpp "#include <${header}>\n")
  execute_process(COMMAND ${CXX_COMPILER} -std=c++20 -fsyntax-only -I${include_dir} ${work}/${name}.cpp
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    string(APPEND failed "${header}:\n${out}\n")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "installed headers that do not compile without Qt:\n${failed}")
endif()
