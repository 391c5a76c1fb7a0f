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

// The replacement the linker's --wrap sends report_trap calls to.
extern "C" [[noreturn]] void __wrap__ZN8tempconv3fpu11report_trapEj(unsigned occurred) {
  using namespace tempconv::fuzz;
  if (!detail::guard_active) {
    std::fputs("report_trap outside run_guarded\n", stderr);
    std::abort();
  }
  char line[64];
  const unsigned length = tempconv::fpu::format_trap_message(occurred, line);
  TrapRecord& record = last_trap();
  record.trapped = true;
  record.occurred = occurred;
  record.first_line.assign(line, length);
  std::longjmp(detail::trap_return, 1);
}
