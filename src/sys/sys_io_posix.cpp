// The system-call seam on POSIX: the calls themselves.
#include "sys/sys_io.hpp"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tempconv::sys {

// Passes each request straight to the kernel and leaves errno as the call set it, which the retry
// loops of read_some and write_all depend on.
ssize_t system_read(int fd, void* buffer, std::size_t count) { return ::read(fd, buffer, count); }

ssize_t system_write(int fd, const void* buffer, std::size_t count) { return ::write(fd, buffer, count); }

int system_poll(pollfd* fds, nfds_t count, int timeout_milliseconds) {
  return ::poll(fds, count, timeout_milliseconds);
}

bool is_character_device(int fd) {
  struct stat status {};
  // The mode counts only once fstat has succeeded.
  return ::fstat(fd, &status) == 0 && S_ISCHR(status.st_mode);
}

bool may_merge_typed_lines(int fd) { return ::isatty(fd) == 1; }

}  // namespace tempconv::sys
