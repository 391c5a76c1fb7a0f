// The report's first line and the abnormal end, shared by every
// report_error (error_report.hpp).
#include "fpu/error_report.hpp"

#include <unistd.h>

#include <cstring>
#include <string_view>

#include "sys/sys_io.hpp"

namespace tempconv::fpu {

// No terminating null is added, so the returned length is what bounds the text; the longest
// reportable name, "Divide by 0", gives 22 + 11 + 3 = 36 bytes.
unsigned format_error_message(unsigned occurred, char* out) {
  const std::string_view pieces[] = {"Floating point error: ", condition_name(reported_condition(occurred)), ".\r\n"};
  unsigned length = 0;
  for (const std::string_view piece : pieces) {
    std::memcpy(out + length, piece.data(), piece.size());
    length += static_cast<unsigned>(piece.size());
  }
  return length;
}

void abnormal_end() {
  static constexpr char kLine[] = "Abnormal program termination\r\n";
  (void)sys::write_all(sys::kSystemCalls, STDERR_FILENO, kLine, sizeof kLine - 1);
  // The write's result is discarded above, so a failed write still ends with status 3.
  _exit(3);
}

}  // namespace tempconv::fpu
