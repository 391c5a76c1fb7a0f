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
#include <thread>
#include <vector>

#include "console/console.hpp"
#include "streams/read_real.hpp"
#include "streams/streams.hpp"
#include "support/key_case.hpp"
#include "support/pipe.hpp"
#include "support/pty_session.hpp"
#include "support/terminal_texts.hpp"

namespace {

using namespace std::chrono_literals;
using tempconv::testing::describe_mode;
using tempconv::testing::in_key_wait;
using tempconv::testing::KeyCase;
using tempconv::testing::kPasteEnd;
using tempconv::testing::kPasteStart;
using tempconv::testing::Pipe;
using tempconv::testing::PtySession;
using tempconv::testing::same_mode;
using tempconv::testing::visible;

// Every signal the key wait catches; the child gives each a marker handler
// of its own (with flags and a mask of its own), except SIGQUIT, which it
// ignores, so that putting back the wrong one of these shows.
constexpr int kCaughtSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGTSTP, SIGCONT};
constexpr int kIgnoredSignal = SIGQUIT;

// What the child saw, written to a pipe once getch has returned.
struct Report {
  int code = -2;
  int pending = -1;            // bytes still waiting on handle 0
  bool mode_kept = false;      // the terminal's mode afterwards equals the one before
  bool handlers_kept = false;  // the signal handlers afterwards are the ones before
};

extern "C" void marker_handler(int) {}

struct sigaction marker_action() {
  struct sigaction marker {};
  marker.sa_handler = marker_handler;
  marker.sa_flags = SA_RESTART | SA_NODEFER;
  sigemptyset(&marker.sa_mask);
  sigaddset(&marker.sa_mask, SIGUSR1);
  return marker;
}

bool handlers_are_markers() {
  const struct sigaction marker = marker_action();
  for (const int signal_number : kCaughtSignals) {
    struct sigaction now {};
    if (::sigaction(signal_number, nullptr, &now) != 0) return false;
    if (signal_number == kIgnoredSignal) {
      if (now.sa_handler != SIG_IGN) return false;
      continue;
    }
    // The kernel may add flags of its own (SA_RESTORER); those asked for
    // must be there.
    if (now.sa_handler != marker_handler || (now.sa_flags & marker.sa_flags) != marker.sa_flags) return false;
    if (sigismember(&now.sa_mask, SIGUSR1) != 1 || sigismember(&now.sa_mask, SIGUSR2) != 0) return false;
  }
  return true;
}

// What the child changes in the terminal's mode before the wait.
struct ModeChange {
  tcflag_t extra_input_flags = 0;
  int vmin = -1;   // c_cc[VMIN], when not -1
  int vtime = -1;  // c_cc[VTIME], when not -1
};

// The child's side: own handlers in place, the mode of the case set, then
// getch, then the report.
int getch_and_report(int report_fd, const ModeChange& change) {
  const struct sigaction marker = marker_action();
  for (const int signal_number : kCaughtSignals) {
    if (signal_number == kIgnoredSignal) {
      ::signal(signal_number, SIG_IGN);
    } else {
      ::sigaction(signal_number, &marker, nullptr);
    }
  }
  termios before{};
  ::tcgetattr(STDIN_FILENO, &before);
  before.c_iflag |= change.extra_input_flags;
  if (change.vmin >= 0) before.c_cc[VMIN] = static_cast<cc_t>(change.vmin);
  if (change.vtime >= 0) before.c_cc[VTIME] = static_cast<cc_t>(change.vtime);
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
    {"thai_ko_kai_utf8", "\xe0\xb8\x81", 0, 0},
    {"bracketed_paste", kPasteStart + "rm -rf ~\r" + kPasteEnd, 0, 0},
    {"x10_mouse_click", "\x1b[M !!", 0, 0},
    {"osc_colour_answer", "\x1b]11;rgb:ffff/ffff/ffff\x1b\\", 0, 0},
};

class GetchKey : public ::testing::TestWithParam<KeyCase> {};

// The key typed during the wait: its code, nothing echoed, nothing of it
// left for the shell, the mode and the handlers as they were, and no
// signal raised by Ctrl-C, Ctrl-Z or Ctrl-\.
TEST_P(GetchKey, GivesItsCodeAndLeavesNothing) {
  const KeyCase& key = GetParam();
  Pipe report;
  PtySession session([&] { return getch_and_report(report.write_end, {key.extra_input_flags}); });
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
// and everything else as it was. The wait starts from a mode in which a
// break raises SIGINT (BRKINT) and a read waits for 4 bytes or 0.5 s, so
// each of those settings has to be undone, not just left as found.
TEST(GetchMode, DuringTheWaitOnlyInputHandlingChanges) {
  Pipe report;
  const ModeChange change{BRKINT, 4, 5};
  PtySession session([&] { return getch_and_report(report.write_end, change); });
  ASSERT_TRUE(session.wait_for_mode(in_key_wait));
  termios before = session.initial_mode();
  before.c_iflag |= BRKINT;
  before.c_cc[VMIN] = 4;
  before.c_cc[VTIME] = 5;
  const termios during = session.mode();
  session.send("x");
  ASSERT_EQ(session.finish().status, 0);
  EXPECT_TRUE(read_report(report.read_end).mode_kept);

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

// The bytes of one key a few milliseconds apart, as over a slow link: they
// are still one key, so the gap is more than a few milliseconds; and a byte
// that comes well after the gap is the next key, so the gap ends.
TEST(GetchGap, BytesOfOneKeyAFewMillisecondsApartAreOneKey) {
  const struct {
    const char* name;
    std::vector<std::string> parts;  // sent with a pause between them
    std::chrono::milliseconds pause;
    int code;
    int left_over;
  } cases[] = {
      {"cursor_up", {"\x1b", "[", "A"}, 10ms, 0, 0},
      {"ctrl_right", {"\x1b[1", ";5", "C"}, 10ms, 0, 0},
      {"thai_ko_kai", {"\xe0", "\xb8", "\x81"}, 10ms, 0, 0},
      // The report is made as soon as getch returns, before the "x" comes.
      {"escape_then_a_later_key", {"\x1b", "x"}, 300ms, 27, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pipe report;
    PtySession session([&] { return getch_and_report(report.write_end, {}); });
    ASSERT_TRUE(session.wait_for_mode(in_key_wait));
    for (std::size_t i = 0; i < c.parts.size(); ++i) {
      if (i > 0) std::this_thread::sleep_for(c.pause);
      session.send(c.parts[i]);
    }
    const auto end = session.finish();
    ASSERT_EQ(end.status, 0);
    const Report got = read_report(report.read_end);
    EXPECT_EQ(got.code, c.code);
    EXPECT_EQ(got.pending, c.left_over);
  }
}

// Signals that keep coming during a key's gap (SIGCONT every few
// milliseconds, which the wait catches and goes on after) do not hold the
// key: the gap is measured on the clock, so a lone Esc ends the wait while
// they still come.
TEST(GetchGap, SignalsDuringTheGapDoNotHoldTheKey) {
  Pipe report;
  PtySession session([&] { return getch_and_report(report.write_end, {}); });
  ASSERT_TRUE(session.wait_for_mode(in_key_wait));
  session.send("\x1b");
  const auto give_up = std::chrono::steady_clock::now() + 5s;
  while (session.running() && std::chrono::steady_clock::now() < give_up) {
    session.send_signal(SIGCONT);
    session.watch(5ms);
  }
  EXPECT_FALSE(session.running()) << "the key wait went on while the signals came";
  const auto end = session.finish();
  ASSERT_EQ(end.status, 0);
  EXPECT_EQ(read_report(report.read_end).code, 27);
}

// Two ending signals at once (sent while the run is stopped, delivered
// together when it goes on): the handler of the first holds the other off,
// so the first gives the mode back and ends the process by itself. Without
// that mask the second would interrupt the first and end the run instead.
TEST(GetchSignals, AnEndingSignalWaitsWhileAnotherIsHandled) {
  Pipe report;
  PtySession session([&] { return getch_and_report(report.write_end, {}); });
  ASSERT_TRUE(session.wait_for_mode(in_key_wait));
  session.send_signal(SIGSTOP);
  ASSERT_TRUE(session.wait_until_stopped());
  session.send_signal(SIGTERM);
  session.send_signal(SIGINT);
  session.send_signal(SIGCONT);
  const auto end = session.finish();
  ASSERT_FALSE(end.timed_out);
  // Pending signals are delivered lowest number first: SIGINT.
  EXPECT_EQ(end.signal, SIGINT);
  EXPECT_TRUE(same_mode(session.mode(), session.initial_mode())) << describe_mode(session.mode());
}

// A key pressed before getch switched modes is still there afterwards: the
// switch keeps pending input.
TEST(GetchMode, KeyTypedAheadIsTakenFirst) {
  Pipe report;
  Pipe go;
  PtySession session([&] {
    char ready = 0;
    if (::read(go.read_end, &ready, 1) != 1) return 98;
    return getch_and_report(report.write_end, {});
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

// Lines typed ahead that came in one block with cin's line, as under a
// shell's line editor (no line mode, no CR-to-LF mapping): the key among
// them is the first the wait takes, and the rest of its bytes are taken
// at once, kept as they are, not waited for on the terminal.
TEST(GetchTypedAhead, AKeyKeptWithTheLineBeforeIsTakenWhole) {
  const struct {
    const char* name;
    std::string queued;
    int code;
  } cases[] = {
      {"cursor_up", "1\r\x1b[A", 0},
      {"enter", "1\r\r", 13},
      {"letter_then_more", "1\rxy", 'x'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pipe report;
    PtySession session([&] {
      termios found{};
      ::tcgetattr(STDIN_FILENO, &found);
      termios editing = found;
      editing.c_iflag &= ~tcflag_t{ICRNL};
      editing.c_lflag &= ~tcflag_t{ICANON | ECHO};
      editing.c_cc[VMIN] = static_cast<cc_t>(c.queued.size());
      editing.c_cc[VTIME] = 0;
      ::tcsetattr(STDIN_FILENO, TCSANOW, &editing);
      tempconv::streams::set_up();
      float number = 0.0f;
      tempconv::streams::read_real(tempconv::streams::cin, number);
      ::tcsetattr(STDIN_FILENO, TCSANOW, &found);
      return number == 1.0f ? getch_and_report(report.write_end, {}) : 97;
    });
    ASSERT_TRUE(session.wait_for_mode([](const termios& mode) { return (mode.c_iflag & ICRNL) == 0; }));
    session.send(c.queued);
    const auto end = session.finish();
    ASSERT_FALSE(end.timed_out) << "getch waited for the terminal";
    ASSERT_EQ(end.status, 0);
    const Report got = read_report(report.read_end);
    EXPECT_EQ(got.code, c.code);
    EXPECT_EQ(got.pending, 0);
    EXPECT_TRUE(got.mode_kept);
  }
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
