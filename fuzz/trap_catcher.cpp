// The fuzz build's report_trap (the seam of fpu/trap.hpp): fuzz/CMakeLists.txt
// names this file in TEMPCONV_TRAP_REPORT_SOURCE, so it is compiled into the
// fpu library in place of the program's trap_report.cpp, and every call of
// report_trap (read_real's digit fold, the dialogue's flag tests) comes here.
#include "fuzz/trap_catcher.hpp"

#include <cstdio>
#include <cstdlib>

#include "fpu/trap.hpp"

namespace tempconv::fuzz {

namespace detail {
std::jmp_buf trap_return;
bool guard_active = false;
}  // namespace detail

TrapRecord& last_trap() {
  static TrapRecord record;
  return record;
}

}  // namespace tempconv::fuzz

namespace tempconv::fpu {

void report_trap(unsigned occurred) {
  using namespace tempconv::fuzz;
  if (!detail::guard_active) {
    std::fputs("report_trap outside run_guarded\n", stderr);
    std::abort();
  }
  char line[64];
  const unsigned length = format_trap_message(occurred, line);
  TrapRecord& record = last_trap();
  record.trapped = true;
  record.occurred = occurred;
  record.first_line.assign(line, length);
  std::longjmp(detail::trap_return, 1);
}

}  // namespace tempconv::fpu
