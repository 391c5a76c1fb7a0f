# The coverage build (tests/tools/coverage.sh, docs/coverage.md): gcov
# counters in every target, no optimisation so that lines map to code, and
# _exit, raise and abort wrapped (coverage_flush.cpp, linked into every
# program) so that processes that end without exit handlers, by a signal or
# by a failed internal check still write them.
include_guard(GLOBAL)

option(TEMPCONV_COVERAGE "Build with gcov counters for tests/tools/coverage.sh" OFF)
if(TEMPCONV_COVERAGE)
  add_compile_options(--coverage -O0)
  add_link_options(--coverage -Wl,--wrap=_exit -Wl,--wrap=raise -Wl,--wrap=abort)
  add_library(tempconv_coverage_flush OBJECT ${CMAKE_CURRENT_LIST_DIR}/coverage_flush.cpp)
  link_libraries(tempconv_coverage_flush)
endif()
