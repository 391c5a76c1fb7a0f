// The retry rules of the system-call helpers.
#include "sys/sys_io.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "support/fake_io.hpp"

namespace {

using tempconv::testing::FakeIo;

TEST(SysIo, ReadsRetryInterruptionsAndReportFailures) {
  FakeIo::reset();
  FakeIo::reads = {{"", EINTR}, {"", EINTR}, {"ab", 0}, {"", EBADF}};
  char buffer[8];
  EXPECT_EQ(tempconv::sys::read_some(FakeIo::calls(), 0, buffer, sizeof buffer), 2);
  EXPECT_EQ(tempconv::sys::read_some(FakeIo::calls(), 0, buffer, sizeof buffer), -1);
  EXPECT_EQ(tempconv::sys::read_some(FakeIo::calls(), 0, buffer, sizeof buffer), 0);
  EXPECT_EQ(FakeIo::read_calls, 5);
}

TEST(SysIo, WritesGoOnAfterShortCountsAndInterruptions) {
  FakeIo::reset();
  FakeIo::writes = {{1, 0}, {-1, EINTR}, {2, 0}, {-1, 0}};
  EXPECT_TRUE(tempconv::sys::write_all(FakeIo::calls(), 1, "abcdef", 6));
  EXPECT_EQ(FakeIo::written, "abcdef");
  EXPECT_EQ(FakeIo::write_calls, 4);
}

TEST(SysIo, WritesFailOnAnErrorOrNoProgress) {
  FakeIo::reset();
  FakeIo::writes = {{2, 0}, {-1, EPIPE}};
  EXPECT_FALSE(tempconv::sys::write_all(FakeIo::calls(), 1, "abcdef", 6));
  EXPECT_EQ(FakeIo::written, "ab");
  FakeIo::reset();
  FakeIo::writes = {{0, 0}};
  EXPECT_FALSE(tempconv::sys::write_all(FakeIo::calls(), 1, "abcdef", 6));
  // No progress is a failure whatever errno still says from an earlier
  // call: here EINTR, from the interrupted try before it.
  FakeIo::reset();
  FakeIo::writes = {{-1, EINTR}, {0, 0}};
  EXPECT_FALSE(tempconv::sys::write_all(FakeIo::calls(), 1, "abcdef", 6));
  EXPECT_EQ(FakeIo::write_calls, 2);
}

// A handle left non-blocking: "not yet" is a wait in poll(), once per
// EAGAIN, then the read or write goes on; it is never a failure, and the
// caller does not spin on read() (one poll for each EAGAIN).
TEST(SysIo, NotReadyYetIsWaitedForInPoll) {
  FakeIo::reset();
  FakeIo::reads = {{"", EAGAIN}, {"", EINTR}, {"", EWOULDBLOCK}, {"ab", 0}};
  char buffer[8];
  EXPECT_EQ(tempconv::sys::read_some(FakeIo::calls(), 0, buffer, sizeof buffer), 2);
  EXPECT_EQ(FakeIo::read_calls, 4);
  EXPECT_EQ(FakeIo::poll_calls, 2);

  FakeIo::reset();
  FakeIo::writes = {{2, 0}, {-1, EAGAIN}, {-1, EAGAIN}, {-1, 0}};
  EXPECT_TRUE(tempconv::sys::write_all(FakeIo::calls(), 1, "abcdef", 6));
  EXPECT_EQ(FakeIo::written, "abcdef");
  EXPECT_EQ(FakeIo::poll_calls, 2);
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
