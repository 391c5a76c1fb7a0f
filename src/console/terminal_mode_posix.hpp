// The terminal's mode around the key wait: the mode found, the key-wait
// mode made from it, and taking and giving back the second one. The mode
// is changed only by a process in the foreground (or, giving back, while
// the terminal still holds the key-wait mode), so a run in the background
// never stops on SIGTTOU for it.
//
// Bracketed paste is on exactly while the key-wait mode is in: the switch
// goes with each take and each give back (stop and continue too).
//
// take_key_wait_mode and give_back_mode run in signal handlers too: they
// make only async-signal-safe calls (tcgetattr, tcsetattr, tcgetpgrp,
// getpgrp, sigprocmask, write) and touch only the modes remembered
// here. They are not noexcept, as the write they make is not.
#pragma once

#include <termios.h>

#include <cerrno>

#include "console/console_posix.hpp"

namespace tempconv::console::posix {

// tcgetattr on `fd`, retried while interrupted. False when `fd` is no
// terminal or the query fails.
// (Inline: getch asks it first on every run, terminal or not.)
inline bool read_mode(const TerminalCalls& calls, int fd, struct termios& mode) noexcept {
  for (;;) {
    if (calls.get_mode(fd, &mode) == 0) return true;
    if (errno != EINTR) return false;
  }
}

// tcsetattr on `fd` at once (TCSANOW), retried while interrupted.
void write_mode(const TerminalCalls& calls, int fd, const struct termios& mode) noexcept;

// The mode found with what stands between one key press and read() taken
// out: no line editing, no echo, no signal keys, no flow control, input
// bytes as typed, one byte without a time limit.
struct termios key_wait_mode(struct termios found) noexcept;

// Remembers the calls and the mode found on handle 0 for the wait that
// begins, the key-wait mode made from it, and where the bracketed-paste
// switches go (-1: nowhere). Changes nothing yet.
void remember_modes(const TerminalCalls& calls, const struct termios& found, int paste) noexcept;

// Whether the terminal on handle 0 is this run's to change: this run's
// process group is its foreground group, or it is not the run's
// controlling terminal at all.
bool in_foreground() noexcept;

// In the foreground: the key-wait mode on handle 0.
void take_key_wait_mode();

// The mode found back on handle 0, once, if the key-wait mode is in.
void give_back_mode();

}  // namespace tempconv::console::posix
