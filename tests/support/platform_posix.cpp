/*
 * Wraps POSIX calls for tests: making a pipe or folder throws on failure through must(), while
 * opens, reads and writes return -1 with errno set.
 */
#include "support/platform.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "support/must.hpp"

namespace tempconv::testing {

void make_pipe(int (&fds)[2]) { must(::pipe2(fds, O_CLOEXEC) == 0, "pipe2"); }

int open_for_reading(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }

int open_for_writing(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

int open_null_device() { return ::open("/dev/null", O_WRONLY | O_CLOEXEC); }

int open_full_device() { return ::open("/dev/full", O_WRONLY | O_CLOEXEC); }

void close_descriptor(int fd) { ::close(fd); }

long read_from(int fd, void* buffer, std::size_t count) { return ::read(fd, buffer, count); }

long write_to(int fd, const void* bytes, std::size_t count) { return ::write(fd, bytes, count); }

bool readable_within(int fd, int milliseconds) {
  pollfd watched{fd, POLLIN, 0};
  // A hang-up counts too, so a pipe whose writer has gone gives true; a timeout (0) and an error
  // (-1) both give false.
  return ::poll(&watched, 1, milliseconds) > 0;
}

// An ignored signal stays ignored across exec, so a child inherits this unless it is reset.
void let_broken_pipes_fail() { ::signal(SIGPIPE, SIG_IGN); }

bool limit_file_size(ChildOptions& options, long bytes) {
  options.file_size_limit = bytes;
  // By default SIGXFSZ would end the child before its write could return EFBIG.
  options.ignored_signals.push_back(SIGXFSZ);
  return true;
}

std::string make_private_folder() {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string pattern = std::string(tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp") + "/tempconv-test-XXXXXX";
  // mkdtemp replaces the six X's in place, so `pattern` then holds the folder's real name.
  must(::mkdtemp(pattern.data()) != nullptr, "mkdtemp");
  return pattern;
}

bool running_under_wine() { return false; }

}  // namespace tempconv::testing
