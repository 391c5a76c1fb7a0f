# Compiler and linker hardening of every Linux (ELF) build.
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
include_guard(GLOBAL)
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)

option(TEMPCONV_HARDENING "Build with the compiler's and linker's hardening (Linux)" ON)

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
