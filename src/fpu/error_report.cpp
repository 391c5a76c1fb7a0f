// The report's first line and the abnormal end, shared by every
// report_error (error_report.hpp).
#include "fpu/error_report.hpp"

#include <unistd.h>

#include <cstring>

#include "sys/sys_io.hpp"

namespace tempconv::fpu {

unsigned format_error_message(unsigned occurred, char* out) {
  static constexpr char kHead[] = "Floating point error: ";
  static constexpr char kTail[] = ".\r\n";
  const std::string_view name = condition_name(reported_condition(occurred));
  unsigned length = 0;
  std::memcpy(out, kHead, sizeof kHead - 1);
  length += sizeof kHead - 1;
  std::memcpy(out + length, name.data(), name.size());
  length += static_cast<unsigned>(name.size());
  std::memcpy(out + length, kTail, sizeof kTail - 1);
  length += sizeof kTail - 1;
  return length;
}

void abnormal_end() {
  static constexpr char kLine[] = "Abnormal program termination\r\n";
  (void)sys::write_all(sys::kSystemCalls, STDERR_FILENO, kLine, sizeof kLine - 1);
  _exit(3);
}

}  // namespace tempconv::fpu
