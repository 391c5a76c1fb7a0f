# The one template behind every Linux cross toolchain file of this folder.
# A target's file sets three variables and includes this one:
#
#   TEMPCONV_CROSS_TRIPLE     the GNU triple of Debian's cross compilers,
#                             whose libraries live in /usr/<triple>
#   TEMPCONV_CROSS_PROCESSOR  CMAKE_SYSTEM_PROCESSOR of the target
#   TEMPCONV_CROSS_QEMU       the qemu-user program that runs its binaries,
#                             or empty where this machine's kernel runs
#                             them itself (i686 on x86-64)
#
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm-linux-gnueabihf.cmake
#   cmake --build build-armhf -j && ctest --test-dir build-armhf
foreach(variable TEMPCONV_CROSS_TRIPLE TEMPCONV_CROSS_PROCESSOR)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "${variable} is not set: use one of the target files next to linux-cross.cmake")
  endif()
endforeach()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${TEMPCONV_CROSS_PROCESSOR})

set(CMAKE_C_COMPILER ${TEMPCONV_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${TEMPCONV_CROSS_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${TEMPCONV_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(TEMPCONV_CROSS_QEMU)
  # Test programs (and the test discovery at build time) run through this.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TEMPCONV_CROSS_QEMU} -L /usr/${TEMPCONV_CROSS_TRIPLE})
else()
  # The kernel runs the binaries itself, but this machine has no loader or
  # libraries of the target installed: every program is linked statically.
  set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
endif()

# GoogleTest for the target, built from Debian's googletest sources.
set(TEMPCONV_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources to build for the target")
