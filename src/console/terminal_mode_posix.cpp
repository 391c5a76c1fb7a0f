// Raw mode on POSIX, entered and left (terminal_mode_posix.hpp).
#include "console/terminal_mode_posix.hpp"

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "console/key_wait_posix.hpp"
#include "console/terminal.hpp"

namespace tempconv::console::posix {

namespace {

bool same_settings(const struct termios& a, const struct termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The switches are short writes to a terminal, which never block for long;
// a failed one changes nothing else, and a terminal left non-blocking that
// is full (EAGAIN) goes without the switch.
void switch_paste(const char* sequence, std::size_t length) {
  if (key_wait.paste < 0) return;
  while (length > 0) {
    const ssize_t written = key_wait.calls->io.write(key_wait.paste, sequence, length);
    if (written > 0) {
      sequence += written;
      length -= static_cast<std::size_t>(written);
    } else if (written == 0 || errno != EINTR) {
      return;
    }
  }
}

}  // namespace

// TCSANOW: the change must not wait for output to drain, and must not
// discard input (TCSAFLUSH would throw away a key typed ahead). A terminal
// that refuses the mode leaves nothing to do: the wait goes on in the mode
// it has, and leaving raw mode writes the mode found, which it still holds.
void write_mode(const TerminalCalls& calls, int fd, const struct termios& mode) noexcept {
  while (calls.set_mode(fd, TCSANOW, &mode) != 0 && errno == EINTR) {
  }
}

struct termios raw_mode(struct termios mode) noexcept {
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

// A terminal that is not this run's controlling one (under setsid, or
// given as `< /dev/pts/N`) has no job control over the run: tcgetpgrp
// refuses it (ENOTTY), and it is the run's to change, as it would be in
// the foreground.
bool in_foreground() noexcept {
  const pid_t group = key_wait.calls->terminal_group(STDIN_FILENO);
  if (group < 0) return errno == ENOTTY;
  return group == key_wait.calls->own_group();
}

// Only in the foreground: in the background the terminal belongs to the
// shell or to another job, and the key wait resumes after `fg`.
void enter_raw_mode() {
  if (!in_foreground()) return;
  key_wait.raw_in = 1;
  write_mode(*key_wait.calls, STDIN_FILENO, key_wait.raw);
  switch_paste(kPasteOn, length_of(kPasteOn));
}

// In the foreground; or in the background while the terminal still holds
// raw mode (stopped by SIGSTOP under a shell that does not repair the
// mode, then killed or sent on with `bg`): nobody has taken it since.
void leave_raw_mode() {
  if (key_wait.raw_in == 0) return;
  struct termios now {};
  if (in_foreground() || (read_mode(*key_wait.calls, STDIN_FILENO, now) && same_settings(now, key_wait.raw))) {
    switch_paste(kPasteOff, length_of(kPasteOff));
    write_mode(*key_wait.calls, STDIN_FILENO, key_wait.found);
  }
  key_wait.raw_in = 0;
}

}  // namespace tempconv::console::posix
