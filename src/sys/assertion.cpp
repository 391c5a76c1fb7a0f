// The report of a failed internal check (assertion.hpp), written piece by
// piece with write_all, so that it needs no buffer and no allocation.
#include "sys/assertion.hpp"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "sys/sys_io.hpp"

namespace tempconv::sys {

namespace {

void put(const char* text) { (void)write_all(kSystemCalls, STDERR_FILENO, text, std::strlen(text)); }

// The decimal digits of a line number (__LINE__: never negative) into
// `out`, ended by a NUL; at most ten digits.
const char* line_text(int line, char (&out)[12]) {
  const auto n = static_cast<unsigned>(line);
  unsigned power = 1;
  while (n / power >= 10) power *= 10;
  char* p = out;
  for (; power != 0; power /= 10) *p++ = static_cast<char>('0' + n / power % 10);
  *p = '\0';
  return out;
}

}  // namespace

void assertion_failed(const char* condition, const char* file, int line) noexcept {
  char digits[12];
  put("tempconv: internal check failed: ");
  put(file);
  put(":");
  put(line_text(line, digits));
  put(": ");
  put(condition);
  put("\n");
  std::abort();
}

}  // namespace tempconv::sys
