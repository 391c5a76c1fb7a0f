// The key wait on a terminal, begun and ended here and nowhere else.
//
// Begun: the caught signals blocked, their catchers in, raw mode entered
// with bracketed paste on, the signals unblocked. Ended, in reverse: the
// signals blocked, raw mode left with bracketed paste off, the
// dispositions found put back, the signals unblocked. While the catchers
// and the mode change together the signals are blocked, so none finds a
// catcher without the mode it gives back; one that arrives meanwhile is
// handled once they agree again.
#pragma once

#include <signal.h>
#include <termios.h>

#include "console/console_posix.hpp"

namespace tempconv::console::posix {

// The wait in progress, read by raw mode and by the catchers. `raw_in` is
// set before raw mode goes in and cleared once the found mode is back, so
// leaving twice (a signal during the normal exit) does no harm.
struct KeyWait {
  const TerminalCalls* calls;    // every call of the wait and of its catchers
  struct termios found;          // the mode found on handle 0
  struct termios raw;            // raw_mode(found)
  int paste;                     // where the bracketed-paste switches go, or -1
  volatile sig_atomic_t raw_in;  // raw mode is in because of this program
};
extern KeyWait key_wait;

// Begins the wait on handle 0, whose mode is `found`. Bracketed paste is
// switched on `display` (the controlling terminal, or -1) when handle 0 is
// that terminal: the switch is the terminal's business, never standard
// output's.
void begin_key_wait(const TerminalCalls& calls, const struct termios& found, int display);

// Ends the wait begun last.
void end_key_wait();

}  // namespace tempconv::console::posix
