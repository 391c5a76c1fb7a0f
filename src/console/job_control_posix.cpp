#include "console/job_control_posix.hpp"

#include <signal.h>

#include <cerrno>
#include <cstddef>

#include "console/terminal_mode_posix.hpp"

namespace tempconv::console::posix {

namespace {

// Caught during the key wait: the signals whose default action ends the
// process and that can reach it while it waits (a closed window, SIGHUP;
// kill and shutdown, SIGTERM; Ctrl-\ or Ctrl-C typed elsewhere or sent by
// kill), then job control: a stop asked for (kill -TSTP; Ctrl-Z is an
// ordinary key during the wait) and the continue after any stop, SIGSTOP
// included.
constexpr int kCaughtSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGTSTP, SIGCONT};
// Its length from its type (<iterator>'s std::size needs the C++ library,
// which the static musl build goes without).
template <class T, std::size_t N>
constexpr std::size_t count_of(const T (&)[N]) {
  return N;
}
constexpr std::size_t kCaughtSignalCount = count_of(kCaughtSignals);

// Their dispositions from before the wait, put back after it, the catchers
// in place during it, and the calls they make.
struct SavedActions {
  const TerminalCalls* calls;
  struct sigaction action[kCaughtSignalCount];
  bool replaced[kCaughtSignalCount];
  struct sigaction stop_catcher;
};
SavedActions saved_actions{};

// From here on the code runs in signal handlers: besides the mode's own
// calls it makes only sigprocmask, sigaction and raise, all
// async-signal-safe, and touches only the state above.

void set_default_action(int signal_number) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  (void)saved_actions.calls->set_action(signal_number, &default_action, nullptr);
}

// Gives the terminal back, then lets the signal take its default action:
// it is blocked while this runs, so it ends the process as soon as the
// handler returns, exactly as it would have without the handler.
extern "C" void end_by_signal(int signal_number) {
  const int saved_errno = errno;
  give_back_mode();
  set_default_action(signal_number);
  (void)saved_actions.calls->raise(signal_number);
  errno = saved_errno;
}

// Gives the terminal back and stops, as SIGTSTP's default action would; the
// shell's prompt works while the run is stopped. Once continued, the
// catcher goes back in and, in the foreground, the key-wait mode too. The
// SIGCONT that continues the run is held off while this runs and takes the
// mode again right after it; the take here is for the stop the system
// refuses (a process group that no shell controls, an orphaned one, is not
// stopped by SIGTSTP), after which no SIGCONT comes.
extern "C" void stop_by_signal(int signal_number) {
  const int saved_errno = errno;
  const TerminalCalls& calls = *saved_actions.calls;
  give_back_mode();
  set_default_action(signal_number);
  (void)calls.raise(signal_number);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, signal_number);
  (void)calls.set_mask(SIG_UNBLOCK, &stop, nullptr);  // stops here
  (void)calls.set_action(signal_number, &saved_actions.stop_catcher, nullptr);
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
// SA_RESTART: a read interrupted by a stop and continue goes on by itself
// (read_some would make it again after EINTR anyway; poll in a key's gap
// is never restarted, whatever the flag). The other catchers end the run.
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

}  // namespace

void catch_signals(const TerminalCalls& calls) noexcept {
  saved_actions.calls = &calls;
  saved_actions.stop_catcher = catcher_for(SIGTSTP);
  for (std::size_t i = 0; i < kCaughtSignalCount; ++i) {
    saved_actions.replaced[i] = false;
    if (calls.set_action(kCaughtSignals[i], nullptr, &saved_actions.action[i]) != 0) continue;
    if (is_ignored(saved_actions.action[i])) continue;
    const struct sigaction catcher = catcher_for(kCaughtSignals[i]);
    saved_actions.replaced[i] = calls.set_action(kCaughtSignals[i], &catcher, nullptr) == 0;
  }
}

void release_signals() noexcept {
  for (std::size_t i = 0; i < kCaughtSignalCount; ++i) {
    if (!saved_actions.replaced[i]) continue;
    (void)saved_actions.calls->set_action(kCaughtSignals[i], &saved_actions.action[i], nullptr);
    saved_actions.replaced[i] = false;
  }
}

HoldingOffCaughtSignals::HoldingOffCaughtSignals(const TerminalCalls& calls) noexcept : calls_(calls) {
  sigset_t caught;
  sigemptyset(&caught);
  for (const int signal_number : kCaughtSignals) sigaddset(&caught, signal_number);
  (void)calls_.set_mask(SIG_BLOCK, &caught, &previous_);
}

HoldingOffCaughtSignals::~HoldingOffCaughtSignals() { (void)calls_.set_mask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace tempconv::console::posix
