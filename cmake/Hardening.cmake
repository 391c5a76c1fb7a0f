# Compiler and linker hardening of every Linux (ELF) build, and the paths
# that builds must not depend on.
#
# On Linux, each flag that this target's compiler and linker take:
#   -fstack-protector-strong   a canary in every function with an array or
#                              an address-taken local
#   -fstack-clash-protection   large stack frames are probed page by page, so
#                              the stack cannot be stepped over its guard page
#   -fcf-protection            CET branch and return markers (x86 only; no
#                              other target's gcc takes it)
#   -z relro -z now            every relocation is done before main (BIND_NOW)
#                              and the relocated data (GNU_RELRO) is then made
#                              read-only: function-pointer tables, the GOT,
#                              .init_array
#   -z noexecstack             the stack is never executable
# Windows (MinGW) and WebAssembly builds get none of these: their linkers
# and run-time libraries provide neither the same mechanisms nor the start
# code that applies them.
#
# Measured in docs/performance.md: the flags cost about 220 instructions per
# run of the program (the canary checks about 110, the CET markers about 60)
# and no measurable time.
#
# Everywhere (GCC and Clang): the source and build folders are written into
# the objects' debugging information, and so into the GNU build ID, as "."
# and "build"; two clones in different folders build the same bytes
# (docs/reproducible.md). MinGW's linker leaves out the link's time.
include_guard(GLOBAL)
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)

option(TEMPCONV_HARDENING "Build with the compiler's and linker's hardening (Linux)" ON)

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  # The last map that matches wins: the build folder first when it lies in
  # the source folder.
  add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=." "-ffile-prefix-map=${PROJECT_BINARY_DIR}=build")
endif()

# MinGW's linker writes the time of the link into the program's header
# unless told not to.
if(MINGW)
  check_linker_flag(CXX -Wl,--no-insert-timestamp TEMPCONV_LD_HAS_NO_INSERT_TIMESTAMP)
  if(TEMPCONV_LD_HAS_NO_INSERT_TIMESTAMP)
    add_link_options(-Wl,--no-insert-timestamp)
  endif()
endif()

set(TEMPCONV_HARDENED OFF)
if(TEMPCONV_HARDENING AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(TEMPCONV_HARDENED ON)
  foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "TEMPCONV_CXX_HAS${flag}" result)
    check_cxx_compiler_flag(${flag} ${result})
    if(${result})
      add_compile_options(${flag})
    endif()
  endforeach()
  foreach(flag -Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack)
    string(MAKE_C_IDENTIFIER "TEMPCONV_LD_HAS${flag}" result)
    check_linker_flag(CXX ${flag} ${result})
    if(${result})
      add_link_options(${flag})
    endif()
  endforeach()
endif()

# How tempconv itself is linked (TEMPCONV_PROGRAM_LINK, used by the top
# level): "static-pie" where the C library has the start file for one
# (glibc's rcrt1.o), so that every run has its own layout; "static" where it
# has not (Debian's armhf, riscv64, s390x and ppc64el cross libraries), or
# off Linux; "dynamic" without static libraries, or when asked. The static
# musl build's toolchain file links in its own way and says which
# (TEMPCONV_MUSL_LINK). A static PIE needs position-independent code in
# every object it links, which this then asks of every target.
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
