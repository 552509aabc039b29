# Cross-building KOBIRAN for 64-bit Windows with MinGW-w64 (Debian's
# g++-mingw-w64-x86-64, the posix thread model where installed). The runtime
# is linked statically, so kobiran.exe needs nothing installed beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triple x86_64-w64-mingw32)
find_program(mingw_cxx NAMES ${mingw_triple}-g++-posix ${mingw_triple}-g++ REQUIRED)
find_program(mingw_cc NAMES ${mingw_triple}-gcc-posix ${mingw_triple}-gcc REQUIRED)
find_program(mingw_windres NAMES ${mingw_triple}-windres)
set(CMAKE_CXX_COMPILER ${mingw_cxx})
set(CMAKE_C_COMPILER ${mingw_cc})
if(mingw_windres)
  set(CMAKE_RC_COMPILER ${mingw_windres})
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# The tests run the programs under Wine on the build machine.
find_program(wine_program NAMES wine wine64)
if(wine_program)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${wine_program})
endif()
