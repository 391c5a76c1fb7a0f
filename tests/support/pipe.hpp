// A pipe for tests that hand one end to a child or to a routine under test.
// Neither end is inherited (close-on-exec), so a child gets only the copy
// it is given as a handle; both are closed with the object.
#pragma once

#include "support/platform.hpp"

namespace tempconv::testing {

struct Pipe {
  int read_end = -1;
  int write_end = -1;

  Pipe() {
    int fds[2];
    make_pipe(fds);
    read_end = fds[0];
    write_end = fds[1];
  }
  ~Pipe() {
    close_read();
    close_write();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  void close_read() { close_end(read_end); }
  void close_write() { close_end(write_end); }

 private:
  static void close_end(int& fd) {
    if (fd >= 0) close_descriptor(fd);
    fd = -1;
  }
};

}  // namespace tempconv::testing
