# Cross-compiles the programs for 64-bit Windows with mingw-w64 (Debian: g++-mingw-w64-x86-64).
#   cmake --preset windows     or     cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake ...
# The executables are linked statically: they need no DLL beyond the ones every Windows has.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(WAVCSV_MINGW_PREFIX x86_64-w64-mingw32 CACHE STRING "Target triplet of the mingw-w64 tools")

find_program(CMAKE_CXX_COMPILER NAMES ${WAVCSV_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${WAVCSV_MINGW_PREFIX}-windres)

# Headers and libraries come from the mingw-w64 sysroot only; programs run at build time from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${WAVCSV_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread go into the executables instead of beside them as DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

