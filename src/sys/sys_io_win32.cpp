// Reads and writes on Windows go straight to the standard handles through
// ReadFile and WriteFile, never through the C runtime's descriptors: the
// runtime's text mode would add a CR before every LF and stop at Ctrl-Z on
// its own, and the streams do their own text mode. The handles are thus
// binary whatever the runtime thinks of them.
#include "sys/sys_io.hpp"

#include <windows.h>

#include <cerrno>
#include <limits>

namespace tempconv::sys {

namespace {

// Handles 0, 1 and 2 are the process's standard input, output and error;
// there are no others here.
HANDLE standard_handle(int fd) {
  static constexpr DWORD kWhich[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  if (fd < 0 || fd > 2) return INVALID_HANDLE_VALUE;
  const HANDLE handle = ::GetStdHandle(kWhich[fd]);
  return handle == nullptr ? INVALID_HANDLE_VALUE : handle;
}

// The errno a failed call stands for, as the POSIX calls would set it.
int errno_for(DWORD error) {
  switch (error) {
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_ACCESS_DENIED: return EACCES;
    // The reading end of a pipe is closed (WriteFile gives either).
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA: return EPIPE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    default: return EIO;
  }
}

DWORD clamped(std::size_t count) {
  constexpr std::size_t kMost = std::numeric_limits<DWORD>::max();
  return static_cast<DWORD>(count < kMost ? count : kMost);
}

}  // namespace

ssize_t system_read(int fd, void* buffer, std::size_t count) {
  const HANDLE handle = standard_handle(fd);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return -1;
  }
  DWORD got = 0;
  if (::ReadFile(handle, buffer, clamped(count), &got, nullptr) != 0) return static_cast<ssize_t>(got);
  const DWORD error = ::GetLastError();
  // A pipe whose writer has closed ends like a file: no more input.
  if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
  errno = errno_for(error);
  return -1;
}

ssize_t system_write(int fd, const void* buffer, std::size_t count) {
  const HANDLE handle = standard_handle(fd);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return -1;
  }
  DWORD put = 0;
  if (::WriteFile(handle, buffer, clamped(count), &put, nullptr) != 0) return static_cast<ssize_t>(put);
  errno = errno_for(::GetLastError());
  return -1;
}

// Never called: a standard handle on Windows is never non-blocking, so no
// read or write here reports EAGAIN. Every handle asked about is ready, and
// the next call says what it holds.
int system_poll(pollfd* fds, nfds_t count, int) {
  for (nfds_t i = 0; i < count; ++i) fds[i].revents = fds[i].events;
  return static_cast<int>(count);
}

// The console, the null device and serial ports are character devices;
// files and pipes are not. A console handle is asked directly as well,
// since only the console itself can say it is one.
bool is_character_device(int fd) {
  const HANDLE handle = standard_handle(fd);
  if (handle == INVALID_HANDLE_VALUE) return false;
  DWORD mode = 0;
  return ::GetFileType(handle) == FILE_TYPE_CHAR || ::GetConsoleMode(handle, &mode) != 0;
}

// The console's line input hands over one line per read, typed ahead or
// not; files and pipes are plain text.
bool may_merge_typed_lines(int) { return false; }

}  // namespace tempconv::sys
