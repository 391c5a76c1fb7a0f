// The program's report_error (the seam of error_report.hpp): the report's
// line on handle 2, then the abnormal end.
#include <unistd.h>

#include "fpu/error_report.hpp"
#include "sys/sys_io.hpp"

namespace tempconv::fpu {

void report_error(unsigned occurred) {
  char message[64];
  const unsigned length = format_error_message(occurred, message);
  (void)sys::write_all(sys::kSystemCalls, STDERR_FILENO, message, length);
  abnormal_end();
}

}  // namespace tempconv::fpu
