// getch on a real terminal: a child process on a pseudo-terminal calls it
// while the test types, and reports what it got and what it left behind.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "console/console.hpp"
#include "support/key_case.hpp"
#include "support/pipe.hpp"
#include "support/pty_session.hpp"

namespace {

using namespace std::chrono_literals;
using tempconv::testing::describe_mode;
using tempconv::testing::KeyCase;
using tempconv::testing::Pipe;
using tempconv::testing::PtySession;
using tempconv::testing::same_mode;
using tempconv::testing::visible;

constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

// What the child saw, written to a pipe once getch has returned.
struct Report {
  int code = -2;
  int pending = -1;            // bytes still waiting on handle 0
  bool mode_kept = false;      // the terminal's mode afterwards equals the one before
  bool handlers_kept = false;  // the signal handlers afterwards are the ones before
};

extern "C" void marker_handler(int) {}

bool handlers_are_markers() {
  for (const int signal_number : kEndingSignals) {
    struct sigaction now {};
    if (::sigaction(signal_number, nullptr, &now) != 0 || now.sa_handler != marker_handler) return false;
  }
  return true;
}

// The child's side: own handlers in place, input flags of the case set,
// then getch, then the report.
int getch_and_report(int report_fd, tcflag_t extra_input_flags) {
  struct sigaction marker {};
  marker.sa_handler = marker_handler;
  sigemptyset(&marker.sa_mask);
  for (const int signal_number : kEndingSignals) ::sigaction(signal_number, &marker, nullptr);
  termios before{};
  ::tcgetattr(STDIN_FILENO, &before);
  before.c_iflag |= extra_input_flags;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &before);
  ::tcgetattr(STDIN_FILENO, &before);

  Report report;
  report.code = tempconv::console::getch();
  termios after{};
  ::tcgetattr(STDIN_FILENO, &after);
  report.mode_kept = same_mode(before, after);
  ::ioctl(STDIN_FILENO, FIONREAD, &report.pending);
  report.handlers_kept = handlers_are_markers();
  return ::write(report_fd, &report, sizeof report) == sizeof report ? 0 : 99;
}

Report read_report(int fd) {
  Report report;
  ::fcntl(fd, F_SETFL, O_NONBLOCK);
  if (::read(fd, &report, sizeof report) != sizeof report) report.code = -3;
  return report;
}

bool in_key_wait(const termios& mode) { return (mode.c_lflag & ICANON) == 0; }

const KeyCase kKeys[] = {
    {"letter", "x", 'x', 0},
    {"two_letters", "ab", 'a', 1},
    {"enter", "\r", 13, 0},
    {"enter_where_cr_is_ignored", "\r", 13, 0, IGNCR},
    {"ctrl_j_where_lf_becomes_cr", "\n", 10, 0, INLCR},
    {"latin1_byte_where_input_is_stripped", "\xe9", 0xE9, 0, ISTRIP},
    {"ctrl_c", "\x03", 3, 0},
    {"ctrl_z", "\x1a", 26, 0},
    {"ctrl_backslash", "\x1c", 28, 0},
    {"ctrl_s", "\x13", 19, 0},
    {"ctrl_q", "\x11", 17, 0},
    {"ctrl_v", "\x16", 22, 0},
    {"ctrl_d", "\x04", 4, 0},
    {"erase", "\x08", 8, 0},
    {"lone_escape", "\x1b", 27, 0},
    {"cursor_up", "\x1b[A", 0, 0},
    {"cursor_up_then_letter", "\x1b[Ax", 0, 1},
    {"f1", "\x1bOP", 0, 0},
    {"f5", "\x1b[15~", 0, 0},
    {"f1_linux_console", "\x1b[[A", 0, 0},
    {"ctrl_right", "\x1b[1;5C", 0, 0},
    {"alt_x", "\x1bx", 0, 0},
    {"e_acute_utf8", "\xc3\xa9", 0, 0},
};

class GetchKey : public ::testing::TestWithParam<KeyCase> {};

// The key typed during the wait: its code, nothing echoed, nothing of it
// left for the shell, the mode and the handlers as they were, and no
// signal raised by Ctrl-C, Ctrl-Z or Ctrl-\.
TEST_P(GetchKey, GivesItsCodeAndLeavesNothing) {
  const KeyCase& key = GetParam();
  Pipe report;
  PtySession session([&] { return getch_and_report(report.write_end, key.extra_input_flags); });
  ASSERT_TRUE(session.wait_for_mode(in_key_wait)) << "the key wait never began";
  session.send(key.typed);
  const auto end = session.finish();
  ASSERT_FALSE(end.timed_out) << "getch did not return for " << visible(key.typed);
  ASSERT_EQ(end.signal, 0);
  ASSERT_EQ(end.status, 0);
  const Report got = read_report(report.read_end);
  EXPECT_EQ(got.code, key.code) << visible(key.typed);
  EXPECT_EQ(got.pending, static_cast<int>(key.next_key)) << visible(key.typed);
  EXPECT_TRUE(got.mode_kept);
  EXPECT_TRUE(got.handlers_kept);
  EXPECT_EQ(visible(session.transcript()), "") << "echoed";
}

INSTANTIATE_TEST_SUITE_P(Keys, GetchKey, ::testing::ValuesIn(kKeys),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// While it waits: no echo, no line mode, no signal keys, no flow control,
// input bytes as typed, one byte without a time limit; output processing
// and everything else as it was.
TEST(GetchMode, DuringTheWaitOnlyInputHandlingChanges) {
  Pipe report;
  PtySession session([&] { return getch_and_report(report.write_end, 0); });
  ASSERT_TRUE(session.wait_for_mode(in_key_wait));
  const termios& before = session.initial_mode();
  const termios during = session.mode();
  session.send("x");
  ASSERT_EQ(session.finish().status, 0);

  EXPECT_EQ(during.c_lflag, before.c_lflag & ~tcflag_t{ICANON | ECHO | ISIG | IEXTEN}) << describe_mode(during);
  EXPECT_EQ(during.c_iflag, before.c_iflag & ~tcflag_t{IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT})
      << describe_mode(during);
  EXPECT_EQ(during.c_oflag, before.c_oflag);
  EXPECT_EQ(during.c_cflag, before.c_cflag);
  EXPECT_EQ(during.c_cc[VMIN], 1);
  EXPECT_EQ(during.c_cc[VTIME], 0);
  EXPECT_EQ(during.c_cc[VINTR], before.c_cc[VINTR]);
  EXPECT_EQ(during.c_cc[VERASE], before.c_cc[VERASE]);
  EXPECT_TRUE(same_mode(session.mode(), before)) << describe_mode(session.mode());
}

// A key pressed before getch switched modes is still there afterwards: the
// switch keeps pending input.
TEST(GetchMode, KeyTypedAheadIsTakenFirst) {
  Pipe report;
  Pipe go;
  PtySession session([&] {
    char ready = 0;
    if (::read(go.read_end, &ready, 1) != 1) return 98;
    return getch_and_report(report.write_end, 0);
  });
  session.send("k");
  ASSERT_TRUE(session.wait_for_output("k")) << "the terminal should still echo before the wait";
  ASSERT_EQ(::write(go.write_end, "g", 1), 1);
  const auto end = session.finish(5s);
  ASSERT_FALSE(end.timed_out) << "the key typed ahead was discarded";
  const Report got = read_report(report.read_end);
  EXPECT_EQ(got.code, 'k');
  EXPECT_EQ(got.pending, 0);
  EXPECT_TRUE(got.mode_kept);
}

// Standard input from a pipe: the next byte each time, and at the end -1
// at once.
TEST(GetchNotATerminal, NextByteThenEndAtOnce) {
  Pipe input;
  ASSERT_EQ(::write(input.write_end, "a\x1b[A", 4), 4);
  input.close_write();
  const int saved_stdin = ::dup(STDIN_FILENO);
  ASSERT_GE(saved_stdin, 0);
  ASSERT_EQ(::dup2(input.read_end, STDIN_FILENO), STDIN_FILENO);
  int codes[6];
  for (int& code : codes) code = tempconv::console::getch();
  ::dup2(saved_stdin, STDIN_FILENO);
  ::close(saved_stdin);
  // Not a terminal, so no key grammar: ESC [ A are three bytes.
  EXPECT_EQ(codes[0], 'a');
  EXPECT_EQ(codes[1], 0x1B);
  EXPECT_EQ(codes[2], '[');
  EXPECT_EQ(codes[3], 'A');
  EXPECT_EQ(codes[4], -1);
  EXPECT_EQ(codes[5], -1);
}

}  // namespace
