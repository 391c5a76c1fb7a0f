// The retry rules of sys_io.hpp, the same on every platform.
#include "sys/sys_io.hpp"

#include <unistd.h>

#include <cerrno>

namespace tempconv::sys {

namespace {

bool not_ready_yet(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// Sleeps until `fd` can take the operation `events` stands for, or reports
// why it never will (POLLHUP, POLLERR: the next call says which). False
// when poll() itself fails.
bool wait_until_ready(const Calls& calls, int fd, short events) {
  for (;;) {
    pollfd watched{fd, events, 0};
    const int ready = calls.poll(&watched, 1, -1);
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

}  // namespace

constexpr Calls kSystemCalls{system_read, system_write, system_poll};

ssize_t read_some(const Calls& calls, int fd, void* buffer, std::size_t count) {
  for (;;) {
    const ssize_t n = calls.read(fd, buffer, count);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (not_ready_yet(errno) && wait_until_ready(calls, fd, POLLIN)) continue;
    return -1;
  }
}

bool write_all(const Calls& calls, int fd, const void* buffer, std::size_t count) {
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  while (count > 0) {
    const ssize_t n = calls.write(fd, bytes, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (not_ready_yet(errno) && wait_until_ready(calls, fd, POLLOUT)) continue;
      return false;
    }
    if (n == 0) return false;
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace tempconv::sys
