# Cross-building for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix): the
# posix thread model, whose libstdc++ has std::thread, std::mutex and std::future, and static
# runtimes, so that a program imports only Windows' own DLLs. Programs run under Wine, which
# is also how CTest runs the tests.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake [-DZOOMING_WINDOWS_PREFIX=DIR] ...
# ZOOMING_WINDOWS_PREFIX: where Windows libraries built here (libjpeg-turbo) are installed.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_ASM_NASM_COMPILER nasm)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -static)

# Libraries and headers from the cross tree and the prefix alone; programs from the machine.
set(CMAKE_FIND_ROOT_PATH /usr/${triple} ${ZOOMING_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZOOMING_WINDOWS_PREFIX)

find_program(ZOOMING_WINE wine)
if(ZOOMING_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZOOMING_WINE})
endif()
