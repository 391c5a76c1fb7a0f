// Raw mode for the key wait, entered and left, with bracketed paste on
// exactly while it is in. The mode is changed only by a process in the
// foreground (or, leaving, while the terminal still holds raw mode), and
// always with SIGTTOU blocked (block_signals), so a run in the background
// never stops for it. Run by the catchers too, enter_raw_mode and
// leave_raw_mode make only async-signal-safe calls (tcgetattr, tcsetattr,
// tcgetpgrp, getpgrp, write) and touch only the wait's state.
#pragma once

#include <termios.h>

#include <cerrno>

#include "console/console_posix.hpp"

namespace tempconv::console::posix {

// tcgetattr on `fd`, retried while interrupted. False when `fd` is no
// terminal or the query fails.
inline bool read_mode(const TerminalCalls& calls, int fd, struct termios& mode) noexcept {
  for (;;) {
    if (calls.get_mode(fd, &mode) == 0) return true;
    if (errno != EINTR) return false;
  }
}

// tcsetattr on `fd` at once (TCSANOW), retried while interrupted.
void write_mode(const TerminalCalls& calls, int fd, const struct termios& mode) noexcept;

// The mode found with no line editing, no echo, no signal keys, no flow
// control, input bytes as typed, one byte without a time limit.
struct termios raw_mode(struct termios found) noexcept;

// Whether the terminal on handle 0 is this run's to change: this run's
// process group is its foreground group, or it is not the run's
// controlling terminal at all.
bool in_foreground() noexcept;

// In the foreground: raw mode on handle 0, bracketed paste on.
void enter_raw_mode();

// Once, if raw mode is in: bracketed paste off, the mode found back.
void leave_raw_mode();

}  // namespace tempconv::console::posix
