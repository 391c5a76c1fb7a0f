// The retry rules of the system-call helpers.
#include "sys/sys_io.hpp"

#include <gtest/gtest.h>

#include <cerrno>

#include "support/fake_io.hpp"

namespace {

using tempconv::testing::FakeIo;

// Drives read_some and write_all with scripted results held in FakeIo's static state, which is why
// the tests reset it first. The first read uses three entries, the second the EBADF, and the third
// finds the script empty and returns 0: five calls.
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
  // One byte, an interruption, two bytes, then {-1, 0} accepts the remaining three.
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
  // A count of zero must fail, since retrying it could loop forever.
  FakeIo::writes = {{0, 0}};
  EXPECT_FALSE(tempconv::sys::write_all(FakeIo::calls(), 1, "abcdef", 6));
}

}  // namespace
