// The program's report_trap: the report on handle 2, then the abnormal end.
// (The build picks this file for report_trap; see trap.hpp.)
#include <unistd.h>

#include "fpu/trap.hpp"
#include "sys/sys_io.hpp"

namespace tempconv::fpu {

void report_trap(unsigned occurred) {
  char message[64];
  const unsigned length = format_trap_message(occurred, message);
  (void)sys::write_all(sys::system_calls(), STDERR_FILENO, message, length);
  abnormal_end();
}

}  // namespace tempconv::fpu
