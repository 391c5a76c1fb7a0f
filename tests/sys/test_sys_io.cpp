// The retry rules of the system-call helpers.
#include "sys/sys_io.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "support/fake_io.hpp"

namespace {

using tempconv::testing::FakeIo;

// Reads of a scripted device: an interruption is tried again, "not ready
// yet" (a handle left non-blocking) is a wait in poll(), once per EAGAIN,
// never a failure and never a spin on read(); a failure is reported, and an
// empty script is the end of the input.
TEST(SysIo, ReadsRetryInterruptionsWaitWhenNotReadyAndReportFailures) {
  const struct {
    const char* name;
    std::deque<FakeIo::ReadStep> script;
    std::vector<ssize_t> results;  // of successive read_some calls
    int read_calls;
    int poll_calls;
  } cases[] = {
      {"interrupted twice, then a failure, then the end",
       {{"", EINTR}, {"", EINTR}, {"ab", 0}, {"", EBADF}},
       {2, -1, 0},
       5,
       0},
      {"not ready yet, interrupted, not ready yet",
       {{"", EAGAIN}, {"", EINTR}, {"", EWOULDBLOCK}, {"ab", 0}},
       {2},
       4,
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeIo::reset();
    FakeIo::reads = c.script;
    char buffer[8];
    for (const ssize_t result : c.results)
      EXPECT_EQ(tempconv::sys::read_some(FakeIo::calls(), 0, buffer, sizeof buffer), result);
    EXPECT_EQ(FakeIo::read_calls, c.read_calls);
    EXPECT_EQ(FakeIo::poll_calls, c.poll_calls);
  }
}

// Writes to a scripted device: short counts and interruptions go on until
// every byte is written, "not ready yet" is a wait in poll() once per
// EAGAIN; an error fails the write, and so does a call that writes nothing,
// whatever errno still says from an earlier call (EINTR in the last case).
TEST(SysIo, WritesCompleteOrFailOnAnErrorOrNoProgress) {
  const struct {
    const char* name;
    std::deque<FakeIo::WriteStep> script;
    bool complete;
    std::string written;
    int write_calls;
    int poll_calls;
  } cases[] = {
      {"short counts and an interruption", {{1, 0}, {-1, EINTR}, {2, 0}, {-1, 0}}, true, "abcdef", 4, 0},
      {"not ready yet twice", {{2, 0}, {-1, EAGAIN}, {-1, EAGAIN}, {-1, 0}}, true, "abcdef", 4, 2},
      {"an error", {{2, 0}, {-1, EPIPE}}, false, "ab", 2, 0},
      {"no progress", {{0, 0}}, false, "", 1, 0},
      {"no progress after an interruption", {{-1, EINTR}, {0, 0}}, false, "", 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeIo::reset();
    FakeIo::writes = c.script;
    EXPECT_EQ(tempconv::sys::write_all(FakeIo::calls(), 1, "abcdef", 6), c.complete);
    EXPECT_EQ(FakeIo::written, c.written);
    EXPECT_EQ(FakeIo::write_calls, c.write_calls);
    EXPECT_EQ(FakeIo::poll_calls, c.poll_calls);
  }
}

// A wait in poll() that is interrupted goes on waiting; one that fails
// ends the read or write as a failure, without another try.
namespace failing_poll {
int poll_calls = 0;
ssize_t read(int, void*, std::size_t) {
  errno = EAGAIN;
  return -1;
}
ssize_t write(int, const void*, std::size_t) {
  errno = EAGAIN;
  return -1;
}
int poll(pollfd*, nfds_t, int) {
  errno = ++poll_calls % 2 == 1 ? EINTR : EBADF;
  return -1;
}
constexpr tempconv::sys::Calls kCalls{read, write, poll};
}  // namespace failing_poll

TEST(SysIo, AFailedWaitIsAFailure) {
  char buffer[8];
  failing_poll::poll_calls = 0;
  EXPECT_EQ(tempconv::sys::read_some(failing_poll::kCalls, 0, buffer, sizeof buffer), -1);
  EXPECT_EQ(failing_poll::poll_calls, 2) << "EINTR waits again, EBADF ends it";
  failing_poll::poll_calls = 0;
  EXPECT_FALSE(tempconv::sys::write_all(failing_poll::kCalls, 1, "ab", 2));
  EXPECT_EQ(failing_poll::poll_calls, 2);
}

// A real non-blocking pipe whose data comes later: the read sleeps in
// poll() until the writer has written, and gets the bytes.
TEST(SysIo, NonBlockingPipeIsReadWhenItsDataArrives) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    (void)!::write(fds[1], "37", 2);
  });
  char buffer[8];
  const ssize_t n = tempconv::sys::read_some(tempconv::sys::kSystemCalls, fds[0], buffer, sizeof buffer);
  writer.join();
  EXPECT_EQ(n, 2);
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
