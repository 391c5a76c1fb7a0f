#include "sys/sys_io.hpp"

#include <unistd.h>

#include <cerrno>

namespace tempconv::sys {

ssize_t read_some(const Calls& calls, int fd, void* buffer, std::size_t count) {
  for (;;) {
    const ssize_t n = calls.read(fd, buffer, count);
    if (n >= 0) return n;
    if (errno != EINTR) return -1;
  }
}

bool write_all(const Calls& calls, int fd, const void* buffer, std::size_t count) {
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  while (count > 0) {
    const ssize_t n = calls.write(fd, bytes, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return false;
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace tempconv::sys
