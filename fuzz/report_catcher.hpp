// Catching the floating-point error report inside a fuzz target.
//
// In the program, fpu::report_error writes its two lines and ends the process
// with status 3. A fuzz target must survive that to go on with the next
// input, so the fuzz build takes report_error from report_catcher.cpp instead
// (the link-time seam of fpu/error_report.hpp: fuzz/CMakeLists.txt names that file
// in TEMPCONV_ERROR_REPORT_SOURCE). It records the conditions, formats the
// first line with the program's own format_error_message, and jumps back to
// run_guarded, which is where the process would have ended: nothing after
// the failing operation runs.
//
// Only trivially destructible objects live on the frames it jumps over
// (floats, the scanner, fixed buffers), so skipping them is sound; the x87
// register stack is empty at any call, so no value is left behind on it.
#pragma once

#include <csetjmp>
#include <string>

namespace tempconv::fuzz {

struct ReportRecord {
  bool reported = false;
  unsigned occurred = 0;
  std::string first_line;  // "Floating point error: <name>.\r\n"
};

ReportRecord& last_report();

namespace detail {
extern std::jmp_buf report_return;
extern bool guard_active;
}  // namespace detail

// Runs `body`; returns true when it ended in the error report.
template <class Body>
bool run_guarded(Body&& body) {
  last_report() = ReportRecord{};
  detail::guard_active = true;
  if (setjmp(detail::report_return) == 0) {
    body();
    detail::guard_active = false;
    return false;
  }
  detail::guard_active = false;
  return true;
}

}  // namespace tempconv::fuzz
