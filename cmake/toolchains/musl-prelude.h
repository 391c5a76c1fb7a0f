/* Read before anything else by every compile of the static musl build
   (x86_64-linux-musl.cmake). The C++ library's configuration headers were
   written for glibc and test its version with __GLIBC_PREREQ, which musl
   does not define; an undefined function-like macro there is an error. For
   those tests musl is "not glibc", older than any version asked for. */
#ifndef __GLIBC_PREREQ
#define __GLIBC_PREREQ(major, minor) 0
#endif
