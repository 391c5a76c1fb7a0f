// The system-call seam: every read and write of the program goes through a
// `Calls` table, so that tests can hand in calls that fail, are interrupted
// (EINTR) or write short. The helpers own the retry rules.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>

namespace tempconv::sys {

struct Calls {
  ssize_t (*read)(int fd, void* buffer, std::size_t count);
  ssize_t (*write)(int fd, const void* buffer, std::size_t count);
};

// The platform's own calls: ::read and ::write on POSIX (sys_io_posix.cpp),
// ReadFile and WriteFile on the standard handles on Windows
// (sys_io_win32.cpp). Both report failures through errno, as POSIX does, so
// the retry rules below are the same everywhere.
ssize_t system_read(int fd, void* buffer, std::size_t count);
ssize_t system_write(int fd, const void* buffer, std::size_t count);

inline constexpr Calls kSystemCalls{system_read, system_write};
inline const Calls& system_calls() { return kSystemCalls; }

// True when `fd` is a character device: a terminal or console, the null
// device, a serial line; false for files and pipes, and when the query
// itself fails.
bool is_character_device(int fd);

// Up to `count` bytes, retried while interrupted. Returns the byte count,
// 0 at the end of the input, or -1 on any other failure.
ssize_t read_some(const Calls& calls, int fd, void* buffer, std::size_t count);

// All `count` bytes: interrupted calls are retried and a short count goes on
// with the rest. False when a call fails or makes no progress.
bool write_all(const Calls& calls, int fd, const void* buffer, std::size_t count);

}  // namespace tempconv::sys
