// The system-call seam of the wasm32 build: each call is the JavaScript
// host's (sys/wasm/host.hpp), its negative codes turned into errno.
#include <cerrno>

#include "sys/sys_io.hpp"
#include "sys/wasm/host.hpp"

namespace tempconv::sys {

namespace {

ssize_t result_of(int host_result) {
  if (host_result >= 0) return host_result;
  errno = host_result == kTempconvHostNotReady ? EAGAIN : EIO;
  return -1;
}

}  // namespace

ssize_t system_read(int fd, void* buffer, std::size_t count) {
  return result_of(tempconv_host_read(fd, buffer, count));
}

ssize_t system_write(int fd, const void* buffer, std::size_t count) {
  return result_of(tempconv_host_write(fd, buffer, count));
}

// The host cannot watch a handle; it sleeps a little, and the read or write
// that follows tells whether the handle is ready.
int system_poll(pollfd* fds, nfds_t count, int) {
  for (nfds_t i = 0; i < count; ++i) {
    (void)tempconv_host_wait(fds[i].fd);
    fds[i].revents = fds[i].events;
  }
  return static_cast<int>(count);
}

bool is_character_device(int fd) { return tempconv_host_is_character_device(fd) == 1; }

bool may_merge_typed_lines(int fd) { return tempconv_host_may_merge_typed_lines(fd) == 1; }

}  // namespace tempconv::sys
