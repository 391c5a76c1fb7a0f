# Cross build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix);
# the tests run under Wine (wine64).
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake
#   cmake --build build-windows -j && ctest --test-dir build-windows
#
# Wine runs with a prefix of its own inside the build folder, created by
# `wineboot --init` before the first build (test discovery already runs the
# test programs); during ctest keep one `wineserver -p` running, or every
# test waits seconds for Wine's services to let go of its output.
# .ci/steps/80-windows.sh does all of it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The posix flavour: std::thread and std::mutex in the test support need it.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every executable, tests included, links the C and C++ runtimes statically:
# it then needs no MinGW DLL next to it, only KERNEL32 and msvcrt.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Test programs (and the test discovery at build time) run through this,
# without the kernel's address randomisation (setarch -R, which the programs
# they start inherit): Wine's loader needs the address 0x7ffe0000 free, and
# where the randomisation has put something there (about one start in 7,000)
# wine ends at once with status 1 and no message.
set(CMAKE_CROSSCOMPILING_EMULATOR setarch x86_64 -R env WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix WINEDEBUG=-all wine)

# GoogleTest for the target, built from Debian's googletest sources.
set(TEMPCONV_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources to build for the target")
