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

// The controlling terminal, on a descriptor above 2. open() takes the lowest
// free number: with standard output closed (tempconv >&-) it would become
// handle 1, and the prompts would appear on the terminal instead of failing;
// likewise the overflow report for handle 2 and the reads for handle 0.
// O_NOCTTY: a process without a terminal must not acquire one here.
int open_terminal() {
  const int opened = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (opened < 0) return -1;
  const int moved = ::fcntl(opened, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  ::close(opened);
  return moved;
}

// A run started in the background (tempconv &) must not wipe the screen the
// shell is using. tcdrain from a background process group stops it with
// SIGTTOU, as the terminal stops any background job that touches it, until
// `fg` puts it in the foreground; there it returns at once, nothing having
// been written yet. False when the terminal will never be this run's: a
// background group that no shell can bring back (EIO).
bool wait_until_in_foreground(int fd) {
  for (;;) {
    if (::tcdrain(fd) == 0) return true;
    if (errno != EINTR) return false;
  }
}

// ---- The key wait ----------------------------------------------------------

// A terminal writes all bytes of one key at once, so they arrive within a
// millisecond or two even over a network link; 50 ms is well above that and
// below the ~100 ms between two key presses of a fast typist, so a byte
// after the gap is the next key.
constexpr int kKeyGapMilliseconds = 50;

// The key wait's two modes and whether the terminal is in the second one
// because of this program. `changed` is set before the key-wait mode goes
// in and cleared once the found mode is back, so giving it back twice (a
// signal during the normal restore) does no harm.
struct KeyWait {
  struct termios found;
  struct termios waiting;
  volatile sig_atomic_t changed;
};
KeyWait key_wait{};

// Caught during the key wait: the signals whose default action ends the
// process and that can reach it while it waits (a closed window, SIGHUP;
// kill and shutdown, SIGTERM; Ctrl-\ or Ctrl-C typed elsewhere or sent by
// kill), then job control: a stop asked for (kill -TSTP; Ctrl-Z is an
// ordinary key during the wait) and the continue after any stop, SIGSTOP
// included.
constexpr int kCaughtSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGTSTP, SIGCONT};
constexpr std::size_t kCaughtSignalCount = sizeof kCaughtSignals / sizeof kCaughtSignals[0];

// Their dispositions from before the wait, put back after it, and the
// catchers in place during it.
struct SavedActions {
  struct sigaction action[kCaughtSignalCount];
  bool replaced[kCaughtSignalCount];
};
SavedActions saved_actions{};
struct sigaction stop_catcher {};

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

bool same_settings(const struct termios& a, const struct termios& b) {
  if (a.c_iflag != b.c_iflag || a.c_oflag != b.c_oflag || a.c_cflag != b.c_cflag || a.c_lflag != b.c_lflag) {
    return false;
  }
  for (std::size_t i = 0; i < NCCS; ++i) {
    if (a.c_cc[i] != b.c_cc[i]) return false;
  }
  return true;
}

// From here on the code runs in signal handlers too: it calls only
// tcgetattr, tcsetattr, tcgetpgrp, getpgrp, sigprocmask, sigaction and
// raise, all async-signal-safe, and touches only the state above.

bool in_foreground() { return ::tcgetpgrp(STDIN_FILENO) == ::getpgrp(); }

// A terminal mode change from a background process group stops it with
// SIGTTOU. Held off, the change never stops the process; each caller
// decides first whether the terminal is its to change.
class HoldingOffTtou {
 public:
  HoldingOffTtou() {
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    (void)::sigprocmask(SIG_BLOCK, &ttou, &previous_);
  }
  ~HoldingOffTtou() { (void)::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  HoldingOffTtou(const HoldingOffTtou&) = delete;
  HoldingOffTtou& operator=(const HoldingOffTtou&) = delete;

 private:
  sigset_t previous_;
};

// Only in the foreground: in the background the terminal belongs to the
// shell or to another job, and the key wait resumes after `fg`.
void take_key_wait_mode() {
  const HoldingOffTtou held;
  if (!in_foreground()) return;
  key_wait.changed = 1;
  (void)write_mode(STDIN_FILENO, key_wait.waiting);
}

// In the foreground; or in the background while the terminal is still in
// the key-wait mode (stopped by SIGSTOP under a shell that does not repair
// the mode, then killed or sent on with `bg`): nobody has taken it since.
void give_back_mode() {
  if (key_wait.changed == 0) return;
  const HoldingOffTtou held;
  struct termios now {};
  if (in_foreground() || (read_mode(STDIN_FILENO, now) && same_settings(now, key_wait.waiting))) {
    (void)write_mode(STDIN_FILENO, key_wait.found);
  }
  key_wait.changed = 0;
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

void set_default_action(int signal_number) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  (void)::sigaction(signal_number, &default_action, nullptr);
}

// Gives the terminal back, then lets the signal take its default action:
// it is blocked while this runs, so it ends the process as soon as the
// handler returns, exactly as it would have without the handler.
extern "C" void end_by_signal(int signal_number) {
  const int saved_errno = errno;
  give_back_mode();
  set_default_action(signal_number);
  (void)::raise(signal_number);
  errno = saved_errno;
}

// Gives the terminal back and stops, as SIGTSTP's default action would; the
// shell's prompt works while the run is stopped. Once continued (or at once,
// where the system refuses the stop: an orphaned process group), the catcher
// goes back in and, in the foreground, the key-wait mode too.
extern "C" void stop_by_signal(int signal_number) {
  const int saved_errno = errno;
  give_back_mode();
  set_default_action(signal_number);
  (void)::raise(signal_number);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, signal_number);
  (void)::sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // stops here
  (void)::sigaction(signal_number, &stop_catcher, nullptr);
  take_key_wait_mode();
  errno = saved_errno;
}

// After any stop: back in the foreground (`fg`), the key-wait mode again;
// sent on in the background (`bg`), the terminal is not ours: the mode goes
// back, and the next read stops the run until `fg`.
extern "C" void continue_waiting(int) {
  const int saved_errno = errno;
  if (in_foreground()) {
    take_key_wait_mode();
  } else {
    give_back_mode();
  }
  errno = saved_errno;
}

bool is_ignored(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

// Each catcher runs with all the others held off, so that one handler never
// interrupts another halfway through giving the mode back or taking it.
// SA_RESTART: a read interrupted by a stop and continue goes on by itself.
struct sigaction catcher_for(int signal_number) {
  struct sigaction catcher {};
  if (signal_number == SIGTSTP) {
    catcher.sa_handler = stop_by_signal;
  } else if (signal_number == SIGCONT) {
    catcher.sa_handler = continue_waiting;
  } else {
    catcher.sa_handler = end_by_signal;
  }
  catcher.sa_flags = signal_number == SIGTSTP || signal_number == SIGCONT ? SA_RESTART : 0;
  sigemptyset(&catcher.sa_mask);
  for (const int caught : kCaughtSignals) sigaddset(&catcher.sa_mask, caught);
  return catcher;
}

// A signal ignored before the wait (nohup, a parent's choice) stays ignored.
void catch_signals() {
  stop_catcher = catcher_for(SIGTSTP);
  for (std::size_t i = 0; i < kCaughtSignalCount; ++i) {
    saved_actions.replaced[i] = false;
    if (::sigaction(kCaughtSignals[i], nullptr, &saved_actions.action[i]) != 0) continue;
    if (is_ignored(saved_actions.action[i])) continue;
    const struct sigaction catcher = catcher_for(kCaughtSignals[i]);
    saved_actions.replaced[i] = ::sigaction(kCaughtSignals[i], &catcher, nullptr) == 0;
  }
}

void release_signals() {
  for (std::size_t i = 0; i < kCaughtSignalCount; ++i) {
    if (!saved_actions.replaced[i]) continue;
    (void)::sigaction(kCaughtSignals[i], &saved_actions.action[i], nullptr);
    saved_actions.replaced[i] = false;
  }
}

// The caught signals held off while the handlers and the mode change
// together; one that arrives meanwhile is handled once they agree again.
class HoldingOffCaughtSignals {
 public:
  HoldingOffCaughtSignals() {
    sigset_t caught;
    sigemptyset(&caught);
    for (const int signal_number : kCaughtSignals) sigaddset(&caught, signal_number);
    (void)::sigprocmask(SIG_BLOCK, &caught, &previous_);
  }
  ~HoldingOffCaughtSignals() { (void)::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  HoldingOffCaughtSignals(const HoldingOffCaughtSignals&) = delete;
  HoldingOffCaughtSignals& operator=(const HoldingOffCaughtSignals&) = delete;

 private:
  sigset_t previous_;
};

// The next byte of `fd`, waiting as long as it takes; -1 at its end or on
// a failed read.
int read_byte(int fd) {
  unsigned char byte = 0;
  if (sys::read_some(sys::kSystemCalls, fd, &byte, 1) != 1) return -1;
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
  {
    const HoldingOffCaughtSignals held;
    key_wait.found = found;
    key_wait.waiting = key_wait_mode(found);
    catch_signals();
    take_key_wait_mode();
  }
  const int first = read_byte(STDIN_FILENO);
  const int key = first < 0 ? -1 : finish_key(first, [] { return read_byte_within_gap(STDIN_FILENO); });
  const HoldingOffCaughtSignals held;
  give_back_mode();
  release_signals();
  return key;
}

}  // namespace

void set_up() {
  if (declares_itself_dumb(std::getenv("TERM"))) return;
  display.fd = open_terminal();
}

void clrscr() {
  if (display.fd < 0 || !wait_until_in_foreground(display.fd)) return;
  // Cursor home, then erase the whole display; both leave the attribute
  // alone, so the blanks take the one in force.
  static constexpr char kClear[] = "\x1b[H\x1b[2J";
  (void)sys::write_all(sys::kSystemCalls, display.fd, kClear, sizeof kClear - 1);
}

int getch() {
  struct termios found {};
  if (!read_mode(STDIN_FILENO, found)) return read_byte(STDIN_FILENO);
  return wait_for_key(found);
}

}  // namespace tempconv::console
