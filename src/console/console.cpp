#include "console/console.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "console/key_sequence.hpp"
#include "sys/sys_io.hpp"

namespace tempconv::console {

namespace {

// ---- The screen ----------------------------------------------------------

// The controlling terminal, opened once at start; -1 when there is none or
// it cannot erase.
struct Display {
  int fd = -1;
};
Display display;

bool declares_itself_dumb(const char* term) { return term != nullptr && std::strcmp(term, "dumb") == 0; }

// ---- The key wait ----------------------------------------------------------

// A terminal writes all bytes of one key at once, so they arrive within a
// millisecond or two even over a network link; 50 ms is well above that and
// below the ~100 ms between two key presses of a fast typist, so a byte
// after the gap is the next key.
constexpr int kKeyGapMilliseconds = 50;

// The mode found when the key wait began, put back on every way out of it.
// `changed` is set before the key-wait mode goes in and cleared once the
// saved mode is back, so restoring twice (a signal during the normal
// restore) does no harm.
struct SavedMode {
  struct termios mode;
  volatile sig_atomic_t changed;
};
SavedMode saved_mode{};

// The signals whose default action ends the process and that can reach it
// while it waits for a key: a closed window (SIGHUP), kill and shutdown
// (SIGTERM), Ctrl-\ or Ctrl-C typed elsewhere or sent by kill.
constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
constexpr std::size_t kEndingSignalCount = sizeof kEndingSignals / sizeof kEndingSignals[0];

// Their dispositions from before the wait, put back after it.
struct SavedActions {
  struct sigaction action[kEndingSignalCount];
  bool replaced[kEndingSignalCount];
};
SavedActions saved_actions{};

bool read_mode(int fd, struct termios& mode) {
  for (;;) {
    if (::tcgetattr(fd, &mode) == 0) return true;
    if (errno != EINTR) return false;
  }
}

// TCSANOW: the change must not wait for output to drain, and must not
// discard input (TCSAFLUSH would throw away a key typed ahead).
bool write_mode(int fd, const struct termios& mode) {
  for (;;) {
    if (::tcsetattr(fd, TCSANOW, &mode) == 0) return true;
    if (errno != EINTR) return false;
  }
}

// Async-signal-safe: only tcsetattr.
void restore_mode() {
  if (saved_mode.changed == 0) return;
  (void)write_mode(STDIN_FILENO, saved_mode.mode);
  saved_mode.changed = 0;
}

// The saved mode with what stands between one key press and read() taken
// out. Output processing, character size and speed stay as they are:
// nothing is written during the wait.
struct termios key_wait_mode(struct termios mode) {
  // ICANON off: bytes are handed over as they arrive, without Enter and
  // without line editing.
  mode.c_lflag &= ~tcflag_t{ICANON};
  // ECHO off: the key is not shown.
  mode.c_lflag &= ~tcflag_t{ECHO};
  // ISIG off: Ctrl-C, Ctrl-Z and Ctrl-\ arrive as 3, 26 and 28 instead of
  // raising SIGINT, SIGTSTP and SIGQUIT.
  mode.c_lflag &= ~tcflag_t{ISIG};
  // IEXTEN off: Ctrl-V (and on some systems Ctrl-O) arrive as keys instead
  // of being taken by the driver.
  mode.c_lflag &= ~tcflag_t{IEXTEN};
  // IXON off: Ctrl-S and Ctrl-Q arrive as 19 and 17 instead of stopping and
  // restarting output.
  mode.c_iflag &= ~tcflag_t{IXON};
  // ICRNL off: Enter gives its own code 13, not a line feed.
  mode.c_iflag &= ~tcflag_t{ICRNL};
  // INLCR off: Ctrl-J gives 10, not a carriage return.
  mode.c_iflag &= ~tcflag_t{INLCR};
  // IGNCR off: Enter is delivered, not dropped.
  mode.c_iflag &= ~tcflag_t{IGNCR};
  // ISTRIP off: bytes 128..255 arrive whole, not cut to seven bits.
  mode.c_iflag &= ~tcflag_t{ISTRIP};
  // BRKINT off: a break reads as a 0 byte instead of raising SIGINT.
  mode.c_iflag &= ~tcflag_t{BRKINT};
  // VMIN 1, VTIME 0: read() waits, as long as it takes, for one byte.
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

// Puts the terminal back, then lets the signal take its default action:
// it is blocked while this runs, so it ends the process as soon as the
// handler returns, exactly as it would have without the handler.
extern "C" void end_by_signal(int signal_number) {
  const int saved_errno = errno;
  restore_mode();
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  (void)::sigaction(signal_number, &default_action, nullptr);
  (void)::raise(signal_number);
  errno = saved_errno;
}

bool is_ignored(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

// A signal ignored before the wait (nohup, a parent's choice) stays ignored.
void catch_ending_signals() {
  struct sigaction catcher {};
  catcher.sa_handler = end_by_signal;
  sigemptyset(&catcher.sa_mask);
  for (const int signal_number : kEndingSignals) sigaddset(&catcher.sa_mask, signal_number);
  for (std::size_t i = 0; i < kEndingSignalCount; ++i) {
    saved_actions.replaced[i] = false;
    if (::sigaction(kEndingSignals[i], nullptr, &saved_actions.action[i]) != 0) continue;
    if (is_ignored(saved_actions.action[i])) continue;
    saved_actions.replaced[i] = ::sigaction(kEndingSignals[i], &catcher, nullptr) == 0;
  }
}

void release_ending_signals() {
  for (std::size_t i = 0; i < kEndingSignalCount; ++i) {
    if (!saved_actions.replaced[i]) continue;
    (void)::sigaction(kEndingSignals[i], &saved_actions.action[i], nullptr);
    saved_actions.replaced[i] = false;
  }
}

// The next byte of `fd`, waiting as long as it takes; -1 at its end or on
// a failed read.
int read_byte(int fd) {
  unsigned char byte = 0;
  if (sys::read_some(sys::system_calls(), fd, &byte, 1) != 1) return -1;
  return byte;
}

// Milliseconds on the monotonic clock, straight from the C library: the
// C++ clocks are compiled parts of the C++ library, which a static build on
// another C library does not have.
std::int64_t monotonic_milliseconds() {
  struct timespec now {};
  (void)::clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

// The next byte of `fd` if one arrives within the gap, else -1.
int read_byte_within_gap(int fd) {
  const std::int64_t deadline = monotonic_milliseconds() + kKeyGapMilliseconds;
  for (;;) {
    const std::int64_t left = deadline - monotonic_milliseconds();
    pollfd watched{fd, POLLIN, 0};
    const int ready = ::poll(&watched, 1, left > 0 ? static_cast<int>(left) : 0);
    if (ready > 0) return read_byte(fd);
    if (ready == 0 || errno != EINTR) return -1;
  }
}

// One key from the terminal on handle 0, in the key-wait mode.
int wait_for_key(const struct termios& found) {
  saved_mode.mode = found;
  catch_ending_signals();
  saved_mode.changed = 1;
  (void)write_mode(STDIN_FILENO, key_wait_mode(found));
  const int first = read_byte(STDIN_FILENO);
  const int key = first < 0 ? -1 : finish_key(first, [] { return read_byte_within_gap(STDIN_FILENO); });
  restore_mode();
  release_ending_signals();
  return key;
}

}  // namespace

void set_up() {
  if (declares_itself_dumb(std::getenv("TERM"))) return;
  // O_NOCTTY: a process without a terminal must not acquire one here.
  display.fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
}

void clrscr() {
  if (display.fd < 0) return;
  // Cursor home, then erase the whole display; both leave the attribute
  // alone, so the blanks take the one in force.
  static constexpr char kClear[] = "\x1b[H\x1b[2J";
  (void)sys::write_all(sys::system_calls(), display.fd, kClear, sizeof kClear - 1);
}

int getch() {
  struct termios found {};
  if (!read_mode(STDIN_FILENO, found)) return read_byte(STDIN_FILENO);
  return wait_for_key(found);
}

}  // namespace tempconv::console
