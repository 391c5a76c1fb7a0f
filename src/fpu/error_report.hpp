// The floating-point error report and the abnormal end.
//
// check_error_flags() follows each operation that can raise an error
// condition (storing nine times the temperature, folding a digit into a
// number being read) and tests the flags (the conditions are masked:
// fp_environment.hpp). If one was raised, the run ends here:
//
//   Floating point error: Overflow.\r\n
//   Abnormal program termination\r\n
//
// on handle 2, each line one write, nothing buffered and nothing pending on
// standard output written; then exit status 3 without exit handlers.
// The terminal is never in a changed mode at these points: it is changed
// only inside the key wait, which does no arithmetic.
#pragma once

#include "fpu/conditions.hpp"
#include "fpu/extended.hpp"

namespace tempconv::fpu {

// Writes the report for the lowest-numbered error condition in `occurred`
// and takes the abnormal end. Never allocates.
//
// A seam chosen when linking: the fpu library compiles one definition,
// report_error.cpp for the program, or the source a project names in
// TEMPCONV_ERROR_REPORT_SOURCE (the fuzz build's fuzz/report_catcher.cpp,
// which jumps back to the fuzz target where the process would have ended).
[[noreturn]] void report_error(unsigned occurred);

// "Abnormal program termination" CR LF on handle 2, then _exit(3).
[[noreturn]] void abnormal_end();

// Ends the run through report_error when an error condition has been raised.
inline void check_error_flags() {
  const unsigned occurred = Extended::raised();
  if ((occurred & kErrorConditions) != 0) report_error(occurred);
}

// The first line of the report, "Floating point error: <name>.\r\n", into
// `out` (at least 64 bytes); returns its length.
unsigned format_error_message(unsigned occurred, char* out);

}  // namespace tempconv::fpu
