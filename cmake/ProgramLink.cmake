# How tempconv itself is linked. A run is one conversion, so start-up is
# most of its cost: linked statically, the program starts without the
# dynamic loader and its symbol relocations (a third of /bin/true's
# instructions instead of thirteen times them; see docs/performance.md); as
# a static PIE each run has its own layout as well.
#
# TEMPCONV_PROGRAM_LINK: "static-pie" where the C library has the start file
# for one (glibc's rcrt1.o) and the build is hardened (cmake/Hardening.cmake,
# included before this); "static" where it has not (Debian's armhf, riscv64,
# s390x and ppc64el cross libraries), or off Linux; "dynamic" without static
# libraries, with the sanitizers (their runtimes only link dynamically), or
# when asked (TEMPCONV_STATIC_LINK=OFF). The static musl build's toolchain
# file links in its own way and says which (TEMPCONV_MUSL_LINK). A static
# PIE needs position-independent code in every object it links, which this
# then asks of every target. The wasm32 build is linked by cmake/Wasm.cmake.
#
# tempconv_link_program(<target>) links the program so.
include_guard(GLOBAL)

set(TEMPCONV_PROGRAM_LINK dynamic)
if(TEMPCONV_LIBC STREQUAL "musl")
  set(TEMPCONV_PROGRAM_LINK ${TEMPCONV_MUSL_LINK})
elseif(TEMPCONV_STATIC_LINK AND NOT TEMPCONV_SANITIZE AND NOT EMSCRIPTEN)
  include(CheckCXXSourceCompiles)
  if(TEMPCONV_HARDENED)
    set(CMAKE_REQUIRED_FLAGS -fPIE)
    set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
    check_cxx_source_compiles("int main() { return 0; }" TEMPCONV_CAN_LINK_STATIC_PIE)
    unset(CMAKE_REQUIRED_FLAGS)
  endif()
  set(CMAKE_REQUIRED_LINK_OPTIONS -static)
  check_cxx_source_compiles("int main() { return 0; }" TEMPCONV_CAN_LINK_STATICALLY)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(TEMPCONV_CAN_LINK_STATIC_PIE)
    set(TEMPCONV_PROGRAM_LINK static-pie)
    add_compile_options(-fPIE)
  elseif(TEMPCONV_CAN_LINK_STATICALLY)
    set(TEMPCONV_PROGRAM_LINK static)
  endif()
endif()

function(tempconv_link_program target)
  if(TEMPCONV_PROGRAM_LINK STREQUAL "static-pie" AND NOT TEMPCONV_LIBC STREQUAL "musl")
    target_link_options(${target} PRIVATE -static-pie)
  elseif(TEMPCONV_PROGRAM_LINK STREQUAL "static" AND NOT TEMPCONV_LIBC STREQUAL "musl")
    target_link_options(${target} PRIVATE -static)
  elseif(TEMPCONV_STATIC_LINK AND TEMPCONV_SANITIZE)
    message(STATUS "${target} is linked dynamically: the sanitizers cannot link statically")
  elseif(TEMPCONV_PROGRAM_LINK STREQUAL "dynamic" AND TEMPCONV_STATIC_LINK)
    message(STATUS "${target} is linked dynamically: no static C and C++ libraries found")
  endif()
  message(STATUS "${target} is linked: ${TEMPCONV_PROGRAM_LINK}")
endfunction()
