# A small static tempconv for x86-64 Linux on musl libc (Debian's musl-dev)
# instead of glibc: the same program and bytes, a fraction of glibc's
# start-up (docs/performance.md).
#
#   cmake -S . -B build-musl -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-linux-musl.cmake
#   cmake --build build-musl -j
#
# Debian has no C++ library built for musl, so the program is compiled by
# the system's g++ with musl's C headers and only the header parts of the
# C++ library, and linked with musl's C library, start files and libgcc,
# without libstdc++. That works because the program uses only C++ headers
# that need nothing compiled from the C++ library; cmake/MuslCheck.cmake
# checks every header src/ includes when configuring and stops with their
# names otherwise. The test programs need the whole C++ library, so this
# build has no tests of its own: .ci/steps/25-musl.sh runs the glibc build's
# whole suite against this build's program.
set(TEMPCONV_LIBC musl)

set(musl_include /usr/include/x86_64-linux-musl)
set(musl_lib /usr/lib/x86_64-linux-musl)
# The C library the program embeds (Packaging.cmake names its package).
set(TEMPCONV_MUSL_LIBC ${musl_lib}/libc.a)
if(NOT EXISTS ${musl_include}/stdio.h OR NOT EXISTS ${musl_lib}/libc.a)
  message(FATAL_ERROR "musl is not installed (Debian: apt-get install musl-dev): "
                      "no ${musl_include}/stdio.h or ${musl_lib}/libc.a")
endif()

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)

# The compiler's own include folder (stddef.h, intrinsics) and its startup
# files and libgcc, by asking it; the C++ library's folders are the entries
# of its search list with "/c++/" in them.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=include OUTPUT_VARIABLE gcc_include
                OUTPUT_STRIP_TRAILING_WHITESPACE)
foreach(file crtbeginT.o crtend.o crtbeginS.o crtendS.o libgcc.a libgcc_eh.a)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${file} OUTPUT_VARIABLE gcc_${file}
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
endforeach()
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -x c++ -E -v /dev/null OUTPUT_QUIET ERROR_VARIABLE search_list)
string(REGEX MATCHALL "\n [^\n]*/c\\+\\+/[^\n]*" cxx_folders "${search_list}")
set(cxx_includes "")
foreach(folder IN LISTS cxx_folders)
  string(STRIP "${folder}" folder)
  string(APPEND cxx_includes " -isystem ${folder}")
endforeach()
if(cxx_includes STREQUAL "")
  message(FATAL_ERROR "no C++ library headers in the search list of ${CMAKE_CXX_COMPILER}")
endif()

# Linked statically with musl's start files and C library and libgcc, and
# without the C++ library: an undefined symbol at this link names a compiled
# part of it that the program began to use. As a static PIE by default, so
# that each run has its own layout: musl's rcrt1.o relocates the program
# before anything else runs, and gcc's crtbeginS.o and crtendS.o are the
# position-independent forms of the compiler's start files. musl's start does
# not make the relocated data read-only afterwards; the program does that
# itself (src/process/relro_seal_musl.cpp). -DTEMPCONV_MUSL_PIE=OFF links the
# fixed-address program instead (docs/performance.md compares both).
option(TEMPCONV_MUSL_PIE "Link the static musl program as a static PIE" ON)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TEMPCONV_MUSL_PIE)
if(TEMPCONV_MUSL_PIE)
  set(TEMPCONV_MUSL_LINK static-pie)
  set(musl_link_head "-static-pie -nostdlib ${musl_lib}/rcrt1.o ${musl_lib}/crti.o ${gcc_crtbeginS.o}")
  set(musl_link_end ${gcc_crtendS.o})
  set(musl_code -fPIE)
else()
  set(TEMPCONV_MUSL_LINK static)
  set(musl_link_head "-static -nostdlib ${musl_lib}/crt1.o ${musl_lib}/crti.o ${gcc_crtbeginT.o}")
  set(musl_link_end ${gcc_crtend.o})
  set(musl_code -fno-pie)
endif()

# In this order: the C++ library's headers, whose <cstdlib> and the like
# include the C library's next; musl's; then the compiler's own. glibc's
# folders are left out. The C++ library's configuration asks glibc's
# version macro, which musl lacks: musl-prelude.h defines it as "not glibc".
# Without the C++ library there is no C++ runtime either (exception
# handling's personality routine, type information): the program throws and
# catches nothing and asks no type at run time, so it is compiled without
# both, and a `throw` or `typeid` is then a compile error, not a link error.
set(CMAKE_CXX_FLAGS_INIT
    "-nostdinc${cxx_includes} -isystem ${musl_include} -isystem ${gcc_include} -include ${CMAKE_CURRENT_LIST_DIR}/musl-prelude.h -fno-exceptions -fno-rtti ${musl_code}")
set(CMAKE_C_FLAGS_INIT "-nostdinc -isystem ${musl_include} -isystem ${gcc_include}")

# The C library and libgcc as one group: each may need the other.
set(musl_link_tail
    "-Wl,--start-group ${musl_lib}/libc.a ${gcc_libgcc.a} ${gcc_libgcc_eh.a} -Wl,--end-group ${musl_link_end} ${musl_lib}/crtn.o")
set(CMAKE_CXX_LINK_EXECUTABLE
    "<CMAKE_CXX_COMPILER> <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> ${musl_link_head} <OBJECTS> -o <TARGET> <LINK_LIBRARIES> ${musl_link_tail}")
set(CMAKE_C_LINK_EXECUTABLE
    "<CMAKE_C_COMPILER> <FLAGS> <CMAKE_C_LINK_FLAGS> <LINK_FLAGS> ${musl_link_head} <OBJECTS> -o <TARGET> <LINK_LIBRARIES> ${musl_link_tail}")

# No test suite and no benchmarks here (both need the whole C++ library).
set(TEMPCONV_TESTS OFF CACHE BOOL "Build the test suite")
set(CMAKE_DISABLE_FIND_PACKAGE_benchmark ON)
