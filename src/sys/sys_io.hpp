// The system-call seam: every read and write of the program goes through a
// `Calls` table, so that tests can hand in calls that fail, are interrupted
// (EINTR), write short or are not ready yet (EAGAIN). The helpers own the
// retry rules.
#pragma once

#include <poll.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>

namespace tempconv::sys {

struct Calls {
  ssize_t (*read)(int fd, void* buffer, std::size_t count);
  ssize_t (*write)(int fd, const void* buffer, std::size_t count);
  int (*poll)(pollfd* fds, nfds_t count, int timeout_milliseconds);
};

// The platform's own calls: ::read, ::write and ::poll on POSIX
// (sys_io_posix.cpp); ReadFile and WriteFile on the standard handles on
// Windows (sys_io_win32.cpp); the JavaScript host's calls in the wasm32
// build (sys_io_wasm.cpp). All report failures through errno, as POSIX
// does, so the retry rules below are the same everywhere.
ssize_t system_read(int fd, void* buffer, std::size_t count);
ssize_t system_write(int fd, const void* buffer, std::size_t count);
int system_poll(pollfd* fds, nfds_t count, int timeout_milliseconds);

// The calls table of the program itself (sys_io.cpp); a constant, so that
// the standard streams that hold it are initialised before any code runs.
// Its pointers are relocated at start in a position-independent program,
// and read-only from then on (RELRO).
extern const Calls kSystemCalls;
// The standard streams keep null for kSystemCalls, so that their writable
// state holds no pointer to relocate, and hand this what they hold.
inline const Calls& calls_or_system(const Calls* calls) { return calls != nullptr ? *calls : kSystemCalls; }

// True when `fd` is a character device: a terminal or console, the null
// device, a serial line; false for files and pipes, and when the query
// itself fails.
bool is_character_device(int fd);

// True when `fd` is a terminal that can hand over several typed lines in
// one read, with Enter still a carriage return: a POSIX terminal, where
// lines typed ahead while a shell's line editor held it in a mode of its
// own (no CR-to-LF mapping) wait in the queue as raw bytes, and come out
// together once the program's read finds the line mode back. False for
// files and pipes, when the query fails, and on Windows, whose console
// hands over one line per read, already ended by CR LF.
bool may_merge_typed_lines(int fd);

// Up to `count` bytes, retried while interrupted. A handle left non-blocking
// by whoever started the program (EAGAIN) has simply nothing yet: the call
// sleeps in poll() until it has, then reads again. Returns the byte count,
// 0 at the end of the input, or -1 on any other failure.
ssize_t read_some(const Calls& calls, int fd, void* buffer, std::size_t count);

// All `count` bytes: interrupted calls are retried, a short count goes on
// with the rest, and a non-blocking handle that is full is waited for in
// poll(). False when a call fails or makes no progress.
bool write_all(const Calls& calls, int fd, const void* buffer, std::size_t count);

}  // namespace tempconv::sys
