# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 compilers.
# The -posix ones, because GoogleTest needs std::thread and friends, which the
# -win32 threading model lacks. Wine runs what is built, so CTest can run the
# Windows tests on this machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CCP_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${CCP_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CCP_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${CCP_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${CCP_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's own run-time DLLs are linked in, so an .exe runs from any
# folder, under Wine as on Windows, without libstdc++-6.dll beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -Wl,-Bstatic,--whole-archive -lwinpthread -Wl,--no-whole-archive,-Bdynamic")

find_program(CCP_WINE NAMES wine wine64)
if(CCP_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CCP_WINE})
endif()
