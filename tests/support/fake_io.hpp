// A scripted stand-in for the system calls, handed to streams through the
// sys::Calls seam: each read() returns the next scripted chunk (or an error),
// each write() follows the next scripted outcome and records what it took,
// and poll() finds the handle ready at once.
#pragma once

#include <cerrno>
#include <cstring>
#include <deque>
#include <string>

#include "sys/sys_io.hpp"

namespace tempconv::testing {

struct FakeIo {
  struct ReadStep {
    std::string data;
    int error = 0;  // when non-zero, read() fails with this errno
  };
  struct WriteStep {
    long limit = -1;  // the most bytes this call takes; -1: all
    int error = 0;    // when non-zero, write() fails with this errno
  };

  static inline std::deque<ReadStep> reads;    // empty: end of input
  static inline std::deque<WriteStep> writes;  // empty: every write succeeds whole
  static inline std::string written;
  static inline int read_calls = 0;
  static inline int write_calls = 0;
  static inline int poll_calls = 0;  // each one stands for a wait until the handle is ready

  static void reset() {
    reads.clear();
    writes.clear();
    written.clear();
    read_calls = 0;
    write_calls = 0;
    poll_calls = 0;
  }

  static void feed(const std::string& chunk) { reads.push_back({chunk, 0}); }

  static ssize_t read(int, void* buffer, std::size_t count) {
    ++read_calls;
    if (reads.empty()) return 0;
    ReadStep& step = reads.front();
    if (step.error != 0) {
      errno = step.error;
      reads.pop_front();
      return -1;
    }
    const std::size_t n = std::min(count, step.data.size());
    std::memcpy(buffer, step.data.data(), n);
    step.data.erase(0, n);
    if (step.data.empty()) reads.pop_front();
    return static_cast<ssize_t>(n);
  }

  static ssize_t write(int, const void* buffer, std::size_t count) {
    ++write_calls;
    std::size_t n = count;
    if (!writes.empty()) {
      const WriteStep step = writes.front();
      writes.pop_front();
      if (step.error != 0) {
        errno = step.error;
        return -1;
      }
      if (step.limit >= 0) n = std::min(n, static_cast<std::size_t>(step.limit));
    }
    written.append(static_cast<const char*>(buffer), n);
    return static_cast<ssize_t>(n);
  }

  // The handle is ready at once: the next scripted step is the one that
  // "arrived" while the caller slept.
  static int poll(pollfd* fds, nfds_t count, int) {
    ++poll_calls;
    for (nfds_t i = 0; i < count; ++i) fds[i].revents = fds[i].events;
    return static_cast<int>(count);
  }

  static const sys::Calls& calls() {
    static constexpr sys::Calls fake{read, write, poll};
    return fake;
  }
};

}  // namespace tempconv::testing
