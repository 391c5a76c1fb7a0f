// The catchers of the key wait on POSIX (job_control_posix.hpp).
#include "console/job_control_posix.hpp"

#include <signal.h>

#include <cerrno>
#include <cstddef>

#include "console/key_wait_posix.hpp"
#include "console/terminal_mode_posix.hpp"

namespace tempconv::console::posix {

namespace {

// Caught during the key wait whatever handler the run has put there (an
// ignored one stays ignored): the signals that most often end a run while
// it waits (a closed window, SIGHUP; kill and shutdown, SIGTERM; Ctrl-\ or
// Ctrl-C typed elsewhere or sent by kill), then job control: a stop asked
// for (kill -TSTP; Ctrl-Z is an ordinary key during the wait) and the
// continue after any stop, SIGSTOP included.
constexpr int kAlwaysCaught[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGTSTP, SIGCONT};

// Caught only while their default action is in place, since that action
// ends the process: a handler found there (a sanitizer's report of a
// fault) stays in charge. The faults among them end the run here only when
// raised by kill or abort; a real fault repeats its instruction after the
// handler and ends the run by its default action with the mode back. The
// real-time signals join them from the range the C library reports at run
// time (it keeps the first few for itself). SIGPIPE is not here: it is
// ignored for the whole run. Not every system has SIGPWR and SIGSTKFLT.
constexpr int kCaughtAtDefault[] = {
    SIGUSR1,   SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGPOLL, SIGXCPU, SIGXFSZ,
    SIGSEGV,   SIGBUS,  SIGFPE,  SIGILL,    SIGABRT, SIGSYS,  SIGTRAP,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// Their dispositions from before the wait by signal number, put back after
// it, and the stop's catcher, put back in after each stop.
struct SavedActions {
  struct sigaction action[NSIG];
  bool replaced[NSIG];
  struct sigaction stop_catcher;
};
SavedActions saved_actions{};

// The signals blocked while the catchers and the mode change: every signal
// the wait may catch, and SIGTTOU, which a terminal mode change from a
// background process group raises. Blocked, that change never stops the
// process; each caller decides first whether the terminal is its to change.
sigset_t signals_to_block() {
  sigset_t blocked;
  sigemptyset(&blocked);
  for (const int signal_number : kAlwaysCaught) sigaddset(&blocked, signal_number);
  for (const int signal_number : kCaughtAtDefault) sigaddset(&blocked, signal_number);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) sigaddset(&blocked, signal_number);
  sigaddset(&blocked, SIGTTOU);
  return blocked;
}

// From here on the code runs in signal handlers: besides raw mode's own
// calls it makes only sigprocmask, sigaction and raise, all
// async-signal-safe, and touches only the state above and the wait's.

// Its mask stays zeroed: a mask applies only while a handler runs.
void set_default_action(int signal_number) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  (void)key_wait.calls->set_action(signal_number, &default_action, nullptr);
}

// What the catcher's own mask blocks, blocked once more by a call: under
// qemu-riscv64 (where the riscv64 build is tested) a handler's mask does
// not reach the host kernel, which stops a mode change from the background
// with SIGTTOU unless its mask blocks it. The return from the handler puts
// the mask from before it back.
void block_in_catcher() { (void)block_signals(*key_wait.calls); }

// Gives the terminal back, then lets the signal take its default action:
// it is blocked while this runs, so it ends the process as soon as the
// handler returns, exactly as it would have without the handler.
extern "C" void end_by_signal(int signal_number) {
  const int saved_errno = errno;
  block_in_catcher();
  leave_raw_mode();
  set_default_action(signal_number);
  (void)key_wait.calls->raise(signal_number);
  errno = saved_errno;
}

// Gives the terminal back and stops, as SIGTSTP's default action would; the
// shell's prompt works while the run is stopped. Once continued, the
// catcher goes back in and, in the foreground, raw mode too. The SIGCONT
// that continues the run is blocked while this runs and enters raw mode
// right after it; the entry here is for the stop the system refuses (a
// process group that no shell controls, an orphaned one, is not stopped by
// SIGTSTP), after which no SIGCONT comes.
extern "C" void stop_by_signal(int signal_number) {
  const int saved_errno = errno;
  block_in_catcher();
  const TerminalCalls& calls = *key_wait.calls;
  leave_raw_mode();
  set_default_action(signal_number);
  (void)calls.raise(signal_number);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, signal_number);
  (void)calls.set_mask(SIG_UNBLOCK, &stop, nullptr);  // stops here
  (void)calls.set_action(signal_number, &saved_actions.stop_catcher, nullptr);
  enter_raw_mode();
  errno = saved_errno;
}

// After any stop: back in the foreground (`fg`), raw mode again;
// sent on in the background (`bg`), the terminal is not ours: the mode goes
// back, and the next read stops the run until `fg`.
extern "C" void continue_waiting(int) {
  const int saved_errno = errno;
  block_in_catcher();
  if (in_foreground()) {
    enter_raw_mode();
  } else {
    leave_raw_mode();
  }
  errno = saved_errno;
}

bool is_ignored(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

// Each catcher runs with all the others blocked (and SIGTTOU), so that one
// handler never interrupts another halfway through leaving raw mode or
// entering it.
// No SA_RESTART: every call the wait makes while they are in place repeats
// itself after EINTR (read_some, write_all, the mode's calls, and poll in a
// key's gap, which no flag would restart), and the other catchers end the run.
struct sigaction catcher_for(int signal_number, const sigset_t& blocked) {
  struct sigaction catcher {};
  if (signal_number == SIGTSTP) {
    catcher.sa_handler = stop_by_signal;
  } else if (signal_number == SIGCONT) {
    catcher.sa_handler = continue_waiting;
  } else {
    catcher.sa_handler = end_by_signal;
  }
  catcher.sa_mask = blocked;
  return catcher;
}

bool is_default(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_DFL;
}

// The catcher in place of `signal_number`'s disposition, which is kept,
// unless that is one to be left alone. True when the catcher is in place.
bool take_over(const TerminalCalls& calls, int signal_number, bool only_at_default, const sigset_t& blocked) {
  struct sigaction& found = saved_actions.action[signal_number];
  if (calls.set_action(signal_number, nullptr, &found) != 0) return false;
  if (is_ignored(found) || (only_at_default && !is_default(found))) return false;
  const struct sigaction catcher = catcher_for(signal_number, blocked);
  return calls.set_action(signal_number, &catcher, nullptr) == 0;
}

// Every wait decides afresh for each signal it may catch, so the flags of
// the last wait need no clearing when it ends.
void catch_signal(const TerminalCalls& calls, int signal_number, bool only_at_default, const sigset_t& blocked) {
  saved_actions.replaced[signal_number] = take_over(calls, signal_number, only_at_default, blocked);
}

}  // namespace

void catch_signals() noexcept {
  const TerminalCalls& calls = *key_wait.calls;
  const sigset_t blocked = signals_to_block();
  saved_actions.stop_catcher = catcher_for(SIGTSTP, blocked);
  for (const int signal_number : kAlwaysCaught) catch_signal(calls, signal_number, false, blocked);
  for (const int signal_number : kCaughtAtDefault) catch_signal(calls, signal_number, true, blocked);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    catch_signal(calls, signal_number, true, blocked);
  }
}

void release_signals() noexcept {
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (!saved_actions.replaced[signal_number]) continue;
    (void)key_wait.calls->set_action(signal_number, &saved_actions.action[signal_number], nullptr);
  }
}

sigset_t block_signals(const TerminalCalls& calls) noexcept {
  const sigset_t blocked = signals_to_block();
  sigset_t previous;
  (void)calls.set_mask(SIG_BLOCK, &blocked, &previous);
  return previous;
}

void unblock_signals(const TerminalCalls& calls, const sigset_t& previous) noexcept {
  (void)calls.set_mask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace tempconv::console::posix
