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

// The decimal digits of a non-negative line number, into `out` (12 bytes).
const char* line_text(int line, char* out) {
  char* end = out + 11;
  *end = '\0';
  char* p = end;
  unsigned n = line < 0 ? 0u : static_cast<unsigned>(line);
  do {
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0 && p != out);
  return p;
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
