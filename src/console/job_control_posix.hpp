// The signals caught during the key wait, so that the terminal's mode is
// given back on every way out of it and job control works as in
// full-screen programs:
//   SIGHUP, SIGINT, SIGQUIT, SIGTERM  the mode given back, then the signal's
//                                     default action (the process ends by it)
//   every other signal whose default  the same, when that default is in place
//   action ends the process (SIGUSR1, (a handler found there is left alone);
//   SIGALRM, SIGSEGV, SIGABRT, the    the status the parent sees is the one
//   real-time ones...)                the signal would have given anyway
//   SIGTSTP                           the mode given back, then the stop; once
//                                     continued, raw mode again
//   SIGCONT (after any stop)          in the foreground (`fg`) raw mode, in
//                                     the background (`bg`) the mode found
// A signal ignored before the wait stays ignored; every disposition is put
// back after it.
#pragma once

#include <signal.h>

#include "console/console_posix.hpp"

namespace tempconv::console::posix {

// The catchers in place of the dispositions found (which are kept), for
// the wait that key_wait_posix.hpp holds.
void catch_signals() noexcept;

// The dispositions found put back.
void release_signals() noexcept;

// Every signal the wait may catch blocked, and SIGTTOU; the mask before,
// for unblock.
sigset_t block_signals(const TerminalCalls& calls) noexcept;
void unblock_signals(const TerminalCalls& calls, const sigset_t& previous) noexcept;

}  // namespace tempconv::console::posix
