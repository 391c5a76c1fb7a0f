#include "console/terminal_mode_posix.hpp"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace tempconv::console::posix {

namespace {

// The key wait's two modes and whether the terminal is in the second one
// because of this program. `changed` is set before the key-wait mode goes
// in and cleared once the found mode is back, so giving it back twice (a
// signal during the normal restore) does no harm.
struct KeyWait {
  const TerminalCalls* calls;
  struct termios found;
  struct termios waiting;
  volatile sig_atomic_t changed;
};
KeyWait key_wait{};

bool same_settings(const struct termios& a, const struct termios& b) {
  if (a.c_iflag != b.c_iflag || a.c_oflag != b.c_oflag || a.c_cflag != b.c_cflag || a.c_lflag != b.c_lflag) {
    return false;
  }
  for (std::size_t i = 0; i < NCCS; ++i) {
    if (a.c_cc[i] != b.c_cc[i]) return false;
  }
  return true;
}

// A terminal mode change from a background process group stops it with
// SIGTTOU. Held off, the change never stops the process; each caller
// decides first whether the terminal is its to change.
class HoldingOffTtou {
 public:
  explicit HoldingOffTtou(const TerminalCalls& calls) : calls_(calls) {
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    (void)calls_.set_mask(SIG_BLOCK, &ttou, &previous_);
  }
  ~HoldingOffTtou() { (void)calls_.set_mask(SIG_SETMASK, &previous_, nullptr); }
  HoldingOffTtou(const HoldingOffTtou&) = delete;
  HoldingOffTtou& operator=(const HoldingOffTtou&) = delete;

 private:
  const TerminalCalls& calls_;
  sigset_t previous_;
};

}  // namespace

// TCSANOW: the change must not wait for output to drain, and must not
// discard input (TCSAFLUSH would throw away a key typed ahead). A terminal
// that refuses the mode leaves nothing to do: the wait goes on in the mode
// it has, and giving back writes the mode found, which it still holds.
void write_mode(const TerminalCalls& calls, int fd, const struct termios& mode) noexcept {
  while (calls.set_mode(fd, TCSANOW, &mode) != 0 && errno == EINTR) {
  }
}

struct termios key_wait_mode(struct termios mode) noexcept {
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

void remember_modes(const TerminalCalls& calls, const struct termios& found) noexcept {
  key_wait.calls = &calls;
  key_wait.found = found;
  key_wait.waiting = key_wait_mode(found);
}

bool in_foreground() noexcept { return key_wait.calls->terminal_group(STDIN_FILENO) == key_wait.calls->own_group(); }

// Only in the foreground: in the background the terminal belongs to the
// shell or to another job, and the key wait resumes after `fg`.
void take_key_wait_mode() noexcept {
  const HoldingOffTtou held(*key_wait.calls);
  if (!in_foreground()) return;
  key_wait.changed = 1;
  write_mode(*key_wait.calls, STDIN_FILENO, key_wait.waiting);
}

// In the foreground; or in the background while the terminal is still in
// the key-wait mode (stopped by SIGSTOP under a shell that does not repair
// the mode, then killed or sent on with `bg`): nobody has taken it since.
void give_back_mode() noexcept {
  if (key_wait.changed == 0) return;
  const HoldingOffTtou held(*key_wait.calls);
  struct termios now {};
  if (in_foreground() || (read_mode(*key_wait.calls, STDIN_FILENO, now) && same_settings(now, key_wait.waiting))) {
    write_mode(*key_wait.calls, STDIN_FILENO, key_wait.found);
  }
  key_wait.changed = 0;
}

}  // namespace tempconv::console::posix
