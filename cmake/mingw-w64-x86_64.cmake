# Cross build for 64-bit Windows on Debian: MinGW-w64's GCC with POSIX
# threads (the win32 flavour has no std::thread in GCC 12), every program
# linked static so that it needs no DLL beside it, and Wine to run the
# tests here.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(LIGHTNING_MINGW_TRIPLET x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${LIGHTNING_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LIGHTNING_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${LIGHTNING_MINGW_TRIPLET}-windres)

# Libraries and headers of the target only: the build machine's own
# (/usr/include with glibc's headers) must never be found.
set(CMAKE_FIND_ROOT_PATH /usr/${LIGHTNING_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(LIGHTNING_WINE wine)
if(LIGHTNING_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${LIGHTNING_WINE})
endif()
