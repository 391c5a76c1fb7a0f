// The fuzz build's report_error (the seam of fpu/error_report.hpp): fuzz/CMakeLists.txt
// names this file in TEMPCONV_ERROR_REPORT_SOURCE, so it is compiled into the
// fpu library in place of the program's report_error.cpp, and every call of
// report_error (read_real's digit fold, the dialogue's flag tests) comes here.
#include "fuzz/report_catcher.hpp"

#include <cstdio>
#include <cstdlib>

#include "fpu/error_report.hpp"

namespace tempconv::fuzz {

namespace detail {
std::jmp_buf report_return;
bool guard_active = false;
}  // namespace detail

ReportRecord& last_report() {
  static ReportRecord record;
  return record;
}

}  // namespace tempconv::fuzz

namespace tempconv::fpu {

void report_error(unsigned occurred) {
  using namespace tempconv::fuzz;
  if (!detail::guard_active) {
    std::fputs("report_error outside run_guarded\n", stderr);
    std::abort();
  }
  char line[64];
  const unsigned length = format_error_message(occurred, line);
  ReportRecord& record = last_report();
  record.reported = true;
  record.occurred = occurred;
  record.first_line.assign(line, length);
  std::longjmp(detail::report_return, 1);
}

}  // namespace tempconv::fpu
