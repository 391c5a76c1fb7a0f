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
//                                     continued, the key-wait mode again
//   SIGCONT (after any stop)          in the foreground (`fg`) the key-wait
//                                     mode, in the background (`bg`) the mode
//                                     found
// A signal ignored before the wait stays ignored; every disposition is put
// back after it.
#pragma once

#include <signal.h>

#include "console/console_posix.hpp"

namespace tempconv::console::posix {

// The catchers in place of the dispositions found (which are kept), for
// the wait whose modes terminal_mode_posix.hpp remembers.
void catch_signals(const TerminalCalls& calls) noexcept;

// The dispositions found put back.
void release_signals() noexcept;

// The caught signals held off while the handlers and the mode change
// together; one that arrives meanwhile is handled once they agree again.
// A pair of calls, not an object: what runs between them may write, and
// the cleanup of an object around a call that may throw would bring the
// C++ library's unwinder into the program.
sigset_t hold_off_caught_signals(const TerminalCalls& calls) noexcept;
void let_caught_signals_in(const TerminalCalls& calls, const sigset_t& previous) noexcept;

}  // namespace tempconv::console::posix
