// getch on a POSIX terminal of the test's own, through the console's table
// of terminal calls: a terminal that plays back the bytes of keys, delivers
// a signal in the middle of the read or of a key's gap by calling the
// catcher it was given, refuses a stop as the system does for a process
// group that no shell controls, interrupts or refuses a mode change, and
// keeps a clock of its own. The pty tests show the same rules on a real
// terminal where their timing can be made exact; these cover the orders of
// events that a real terminal cannot be made to produce on cue.
#include "console/console_posix.hpp"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal_mode_posix.hpp"
#include "streams/streams.hpp"
#include "support/pty_session.hpp"
#include "support/terminal_texts.hpp"

namespace {

namespace posix = tempconv::console::posix;
using tempconv::testing::in_key_wait;
using tempconv::testing::kClear;
using tempconv::testing::kPasteEnd;
using tempconv::testing::kPasteOff;
using tempconv::testing::kPasteOn;
using tempconv::testing::kPasteStart;
using tempconv::testing::same_mode;

constexpr int kEscape = 0x1B;
constexpr int kCaughtSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGTSTP, SIGCONT};

// What reaches the run while it waits, in order.
struct Arrival {
  enum Kind {
    kByte,        // a byte typed
    kSignal,      // a signal sent to the run (kill)
    kForeground,  // `fg`: the run's group gets the terminal, then SIGCONT
    kBackground,  // `bg`: SIGCONT with the terminal still the shell's
    kSilence,     // nothing comes within a key's gap
    kSigstop,     // SIGSTOP (uncaught): the run stops, the shell takes the terminal
    kShellMode,   // the shell puts a mode of its own on the terminal
  };
  Kind kind;
  int value = 0;
};

Arrival typed(int byte) { return {Arrival::kByte, byte}; }
Arrival sent(int signal_number) { return {Arrival::kSignal, signal_number}; }
std::vector<Arrival> typed_text(std::string_view text) {
  std::vector<Arrival> arrivals;
  for (const char c : text) arrivals.push_back(typed(static_cast<unsigned char>(c)));
  return arrivals;
}
Arrival fg() { return {Arrival::kForeground}; }
Arrival bg() { return {Arrival::kBackground}; }
Arrival silence() { return {Arrival::kSilence}; }
Arrival sigstop() { return {Arrival::kSigstop}; }
// Modes another program may leave on the terminal while the run is
// stopped: the shell's own, or the raw mode of another full-screen program,
// which differs from the key wait's in one input flag or in one control
// character only (VMIN; VINTR, the first of them on Linux).
enum OtherMode { kShellsOwn, kRawOtherInput, kRawOtherMinimum, kRawOtherInterrupt };
Arrival shell_mode(OtherMode other = kShellsOwn) { return {Arrival::kShellMode, other}; }

// A raise() the terminal saw: which signal, and whether its default
// action was in place then (the catcher has stepped aside).
struct Raised {
  int signal_number;
  bool default_action;
  bool operator==(const Raised&) const = default;
};

void PrintTo(const Raised& raised, std::ostream* out) {
  *out << sigabbrev_np(raised.signal_number) << (raised.default_action ? " (default)" : " (caught)");
}

// The mode a terminal starts in: line editing, echo, signal keys, flow
// control, CR to NL; a read waits for one byte.
struct termios line_mode() {
  struct termios mode {};
  mode.c_iflag = ICRNL | IXON | BRKINT;
  mode.c_oflag = OPOST | ONLCR;
  mode.c_cflag = CS8 | CREAD;
  mode.c_lflag = ICANON | ECHO | ECHOE | ISIG | IEXTEN;
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VINTR] = 3;
  return mode;
}

// 'F' for the mode found, 'W' for a key-wait mode, '?' for anything else.
char kind_of(const struct termios& mode) {
  if (same_mode(mode, line_mode())) return 'F';
  return in_key_wait(mode) ? 'W' : '?';
}

struct termios other_mode(int other) {
  struct termios mode = other == kShellsOwn ? line_mode() : posix::raw_mode(line_mode());
  if (other == kShellsOwn) mode.c_lflag |= ECHOK;
  if (other == kRawOtherInput) mode.c_iflag |= IXANY;
  if (other == kRawOtherMinimum) mode.c_cc[VMIN] = 2;
  if (other == kRawOtherInterrupt) mode.c_cc[VINTR] = 0;
  return mode;
}

struct FakeTerminal {
  static constexpr pid_t kOwnGroup = 100;
  static constexpr pid_t kShellGroup = 200;
  // How long a signal takes to arrive during a key's gap.
  static constexpr std::int64_t kSignalAfterMilliseconds = 20;
  static constexpr int kMostModeChanges = 100;

  static inline struct termios mode {};
  static inline std::deque<int> get_mode_errors;  // errno of each failing tcgetattr, in order
  static inline std::deque<int> set_mode_errors;  // errno of each failing tcsetattr, in order
  static inline bool refuses_every_mode = false;  // tcsetattr fails with EIO
  static inline int set_mode_attempts = 0;
  static inline std::string modes_set;       // kind_of of each mode set
  static inline std::string modes_at_reads;  // kind_of of the mode at each read
  static inline bool every_mode_set_held_off_ttou = true;
  // Catchers going in or dispositions going back, always with every other
  // caught signal held off: one arriving halfway would find a catcher
  // without the mode it gives back. (The stop's catcher goes back in after
  // the stop, which unblocked SIGTSTP itself.)
  static inline bool every_action_written_held_off = true;
  // A catcher returns with errno as the interrupted code had it.
  static inline bool every_catcher_kept_errno = true;
  // Signals whose catcher the system refuses to install (EINVAL).
  static inline std::vector<int> refused_catchers;
  static inline int install_attempts[NSIG]{};  // set_action calls that install one, refused ones too
  static inline std::deque<Arrival> input;
  static inline bool foreground = true;
  static inline bool stop_refused = false;  // an orphaned process group
  static inline bool controlling = true;    // handle 0 is the run's controlling terminal
  // The controlling terminal's descriptor for the screen.
  static constexpr int kDisplay = 7;
  static inline std::vector<Raised> raised;
  static inline struct sigaction actions[NSIG] {};
  static inline int actions_written[NSIG]{};  // set_action calls that install one
  static inline sigset_t mask{};
  static inline std::int64_t now_milliseconds = 0;
  static inline std::vector<int> poll_timeouts;

  static void reset() {
    mode = line_mode();
    get_mode_errors.clear();
    set_mode_errors.clear();
    refuses_every_mode = false;
    set_mode_attempts = 0;
    modes_set.clear();
    modes_at_reads.clear();
    every_mode_set_held_off_ttou = true;
    every_action_written_held_off = true;
    every_catcher_kept_errno = true;
    refused_catchers.clear();
    for (int& count : install_attempts) count = 0;
    input.clear();
    foreground = true;
    stop_refused = false;
    controlling = true;
    raised.clear();
    for (struct sigaction& action : actions) action = {};
    for (int& count : actions_written) count = 0;
    // A disposition of the run's own before the wait, to be put back.
    actions[SIGINT].sa_handler = own_handler;
    actions[SIGINT].sa_flags = SA_RESTART;
    actions[SIGQUIT].sa_handler = SIG_IGN;
    actions[SIGHUP].sa_sigaction = own_information_handler;
    actions[SIGHUP].sa_flags = SA_SIGINFO;
    sigemptyset(&mask);
    // 10 ms before a second turns, so that a key's gap spans the turn.
    now_milliseconds = 999'990;
    poll_timeouts.clear();
    display_piece = 0;
    display_pending.clear();
    display_writes = 0;
  }

  static void own_handler(int) {}
  static void own_information_handler(int, siginfo_t*, void*) {}

  // The system's delivery: the catcher runs with its mask and the signal
  // itself held off; a default or ignored disposition does nothing here
  // (the default stop is raise()'s business). True when a catcher without
  // SA_RESTART ran: the call it interrupted fails with EINTR. SIGTTOU in
  // the catcher's mask is left out, as under qemu-riscv64, where a
  // handler's mask does not reach the host kernel that decides on SIGTTOU.
  static bool deliver(int signal_number) {
    const struct sigaction action = actions[signal_number];
    if (action.sa_handler == SIG_DFL || action.sa_handler == SIG_IGN) return false;
    const sigset_t before = mask;
    for (int s = 1; s < NSIG; ++s) {
      if (s != SIGTTOU && sigismember(&action.sa_mask, s) == 1) sigaddset(&mask, s);
    }
    sigaddset(&mask, signal_number);
    constexpr int kInterruptedCodesErrno = 1234;
    errno = kInterruptedCodesErrno;
    action.sa_handler(signal_number);
    if (errno != kInterruptedCodesErrno) every_catcher_kept_errno = false;
    mask = before;
    return (action.sa_flags & SA_RESTART) == 0;
  }

  // Whatever arrives that is not a byte; true when it interrupts a call.
  static bool happen(const Arrival& arrival) {
    switch (arrival.kind) {
      case Arrival::kSignal: return deliver(arrival.value);
      case Arrival::kForeground: foreground = true; return deliver(SIGCONT);
      case Arrival::kBackground: return deliver(SIGCONT);
      case Arrival::kSigstop: foreground = false; return false;
      case Arrival::kShellMode: mode = other_mode(arrival.value); return false;
      case Arrival::kByte:
      case Arrival::kSilence: return false;
    }
    return false;
  }

  static ssize_t read(int fd, void* buffer, std::size_t count) {
    if (fd != STDIN_FILENO || count < 1) {
      errno = EBADF;
      return -1;
    }
    modes_at_reads += kind_of(mode);
    while (!input.empty()) {
      const Arrival arrival = input.front();
      input.pop_front();
      if (arrival.kind == Arrival::kByte) {
        *static_cast<unsigned char*>(buffer) = static_cast<unsigned char>(arrival.value);
        return 1;
      }
      // A catcher's return fails the read with EINTR (unless the catcher
      // asked for SA_RESTART); silence is waited through.
      if (happen(arrival)) return fail(EINTR);
    }
    return 0;
  }
  // getch writes only the bracketed-paste switches, and only to the
  // display: noted among the modes set as 'h' (on) and 'l' (off) once
  // all of a switch's bytes have come. A display that takes at most
  // `display_piece` bytes a write (0: all) makes the writes short.
  static inline std::size_t display_piece = 0;
  static inline std::string display_pending;
  static inline int display_writes = 0;  // bounded, so that a write loop that never ends fails
  static ssize_t write(int fd, const void* bytes, std::size_t count) {
    if (fd != kDisplay) {
      ADD_FAILURE() << "getch wrote to descriptor " << fd;
      return fail(EBADF);
    }
    if (++display_writes > 100) {
      ADD_FAILURE() << "wrote to the display over and over";
      return fail(EIO);
    }
    const std::size_t taken = display_piece == 0 ? count : std::min(count, display_piece);
    display_pending.append(static_cast<const char*>(bytes), taken);
    if (display_pending == kPasteOn) {
      modes_set += 'h';
      display_pending.clear();
    } else if (display_pending == kPasteOff) {
      modes_set += 'l';
      display_pending.clear();
    } else if (display_pending.size() >= 8) {
      ADD_FAILURE() << "wrote " << display_pending.size() << " other bytes to the display";
      display_pending.clear();
    }
    return static_cast<ssize_t>(taken);
  }
  static int poll(pollfd* fds, nfds_t count, int timeout_milliseconds) {
    if (count != 1 || fds[0].fd != STDIN_FILENO) {
      errno = EINVAL;
      return -1;
    }
    poll_timeouts.push_back(timeout_milliseconds);
    if (!input.empty() && input.front().kind == Arrival::kByte) {
      fds[0].revents = POLLIN;
      return 1;
    }
    if (input.empty() || input.front().kind == Arrival::kSilence) {
      if (!input.empty()) input.pop_front();
      now_milliseconds += timeout_milliseconds;
      return 0;
    }
    // A signal ends the wait early, whatever its catcher's flags.
    const Arrival arrival = input.front();
    input.pop_front();
    now_milliseconds += kSignalAfterMilliseconds;
    (void)happen(arrival);
    errno = EINTR;
    return -1;
  }

  static int get_mode(int fd, struct termios* out) noexcept {
    if (fd != STDIN_FILENO) return fail(EBADF);
    if (!get_mode_errors.empty()) {
      const int error = get_mode_errors.front();
      get_mode_errors.pop_front();
      return fail(error);
    }
    *out = mode;
    return 0;
  }
  static int set_mode(int fd, int when, const struct termios* wanted) noexcept {
    // A change that succeeded is not made again; a bound keeps a faulty
    // retry from making it for ever.
    if (++set_mode_attempts > kMostModeChanges) {
      ADD_FAILURE() << "tcsetattr made over and over";
      return fail(EIO);
    }
    if (fd != STDIN_FILENO || when != TCSANOW) return fail(EINVAL);
    if (refuses_every_mode) return fail(EIO);
    if (!set_mode_errors.empty()) {
      const int error = set_mode_errors.front();
      set_mode_errors.pop_front();
      return fail(error);
    }
    if (sigismember(&mask, SIGTTOU) != 1) every_mode_set_held_off_ttou = false;
    mode = *wanted;
    modes_set += kind_of(mode);
    return 0;
  }
  static pid_t terminal_group(int) noexcept {
    if (!controlling) return fail(ENOTTY);
    return foreground ? kOwnGroup : kShellGroup;
  }
  static pid_t own_group() noexcept { return kOwnGroup; }
  static int set_action(int signal_number, const struct sigaction* action, struct sigaction* previous) noexcept {
    if (signal_number <= 0 || signal_number >= NSIG) return fail(EINVAL);
    if (action != nullptr) {
      ++install_attempts[signal_number];
      if (std::find(refused_catchers.begin(), refused_catchers.end(), signal_number) != refused_catchers.end()) {
        return fail(EINVAL);
      }
    }
    if (previous != nullptr) *previous = actions[signal_number];
    if (action != nullptr) {
      for (const int caught : kCaughtSignals) {
        if (caught != signal_number && sigismember(&mask, caught) != 1) every_action_written_held_off = false;
      }
      actions[signal_number] = *action;
      ++actions_written[signal_number];
    }
    return 0;
  }
  static int set_mask(int how, const sigset_t* set, sigset_t* previous) noexcept {
    if (previous != nullptr) *previous = mask;
    if (set == nullptr) return 0;
    for (int s = 1; s < NSIG; ++s) {
      const bool in_set = sigismember(set, s) == 1;
      if (how == SIG_SETMASK) {
        in_set ? sigaddset(&mask, s) : sigdelset(&mask, s);
      } else if (in_set) {
        how == SIG_BLOCK ? sigaddset(&mask, s) : sigdelset(&mask, s);
      }
    }
    return 0;
  }
  // SIGTSTP with its default action stops the run, and the shell takes the
  // terminal; refused, nothing happens. The ending signals are only noted:
  // the run would end here.
  static inline sigset_t mask_at_raise{};
  static int raise(int signal_number) noexcept {
    mask_at_raise = mask;
    const bool default_action = actions[signal_number].sa_handler == SIG_DFL;
    raised.push_back({signal_number, default_action});
    if (signal_number == SIGTSTP && default_action && !stop_refused) foreground = false;
    return 0;
  }
  static int clock(clockid_t which, struct timespec* now) noexcept {
    if (which != CLOCK_MONOTONIC) return fail(EINVAL);
    now->tv_sec = static_cast<time_t>(now_milliseconds / 1000);
    now->tv_nsec = static_cast<long>(now_milliseconds % 1000 * 1000000);
    return 0;
  }
  // getch has no business with the screen's calls.
  static int no_drain(int) { return unexpected("tcdrain"); }
  static int no_open(const char*, int) { return unexpected("open"); }
  static int no_duplicate(int, int) { return unexpected("fcntl"); }
  static int no_close(int) { return unexpected("close"); }

  static int fail(int error) noexcept {
    errno = error;
    return -1;
  }
  static int unexpected(const char* call) {
    ADD_FAILURE() << "getch called " << call;
    return fail(ENOSYS);
  }

  static const posix::TerminalCalls& calls() {
    static constexpr posix::TerminalCalls fake{
        {read, write, poll}, get_mode, set_mode,   no_drain, terminal_group, own_group, no_open,
        no_duplicate,        no_close, set_action, set_mask, raise,          clock,
    };
    return fake;
  }
};

// Every disposition of the caught signals is the one from before the wait.
void expect_dispositions_as_before() {
  for (const int signal_number : kCaughtSignals) {
    if (signal_number == SIGHUP) continue;  // below: a handler with SA_SIGINFO
    const struct sigaction& now = FakeTerminal::actions[signal_number];
    const auto expected = signal_number == SIGINT    ? FakeTerminal::own_handler
                          : signal_number == SIGQUIT ? SIG_IGN
                                                     : SIG_DFL;
    EXPECT_EQ(now.sa_handler, expected) << sigabbrev_np(signal_number);
  }
  EXPECT_EQ(FakeTerminal::actions[SIGINT].sa_flags, SA_RESTART);
  EXPECT_EQ(FakeTerminal::actions[SIGHUP].sa_sigaction, FakeTerminal::own_information_handler);
  EXPECT_EQ(FakeTerminal::actions[SIGHUP].sa_flags, SA_SIGINFO);
}

// The mask is the one from before the wait: no signal left blocked, and
// none that the caller had blocked let in.
void expect_mask_as(const sigset_t& before) {
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    EXPECT_EQ(sigismember(&FakeTerminal::mask, signal_number), sigismember(&before, signal_number))
        << "signal " << signal_number;
  }
}

std::string left_over() {
  std::string bytes;
  for (const Arrival& arrival : FakeTerminal::input) {
    if (arrival.kind == Arrival::kByte) bytes += static_cast<char>(arrival.value);
  }
  return bytes;
}

struct WaitCase {
  const char* name;
  std::vector<Arrival> arrivals;
  bool stop_refused;
  int code;
  const char* modes_set;  // kind_of of each mode set, in order
  std::vector<Raised> raised;
  const char* left_over;  // bytes of the next key, not read
};

void PrintTo(const WaitCase& c, std::ostream* out) { *out << c.name; }

const WaitCase kWaits[] = {
    // Ctrl-Space and Ctrl-@ send a NUL byte; a break reads as one too.
    {"nul_byte_from_ctrl_space", {typed(0), typed('x')}, false, 0, "WF", {}, "x"},
    {"end_of_input_on_the_terminal", {}, false, -1, "WF", {}, ""},
    // A continue after SIGSTOP (uncaught) in the middle of a cursor key's
    // bytes: the catcher takes the mode again and returns, poll reports the
    // interruption, and the wait goes on for the rest of the gap.
    {"continued_within_a_keys_gap",
     {typed(kEscape), fg(), typed('['), typed('A'), typed('x')},
     false,
     0,
     "WWF",
     {},
     "x"},
    {"continued_then_nothing_within_the_gap",
     {typed(kEscape), fg(), silence(), typed('x')},
     false,
     kEscape,
     "WWF",
     {},
     "x"},
    // kill -TSTP: the mode goes back before the stop and comes again once
    // the run is in the foreground, by `fg` at once or after a `bg` (the
    // mode is the shell's while the run goes on in the background).
    {"stopped_then_fg", {sent(SIGTSTP), fg(), typed('x')}, false, 'x', "WFWF", {{SIGTSTP, true}}, ""},
    {"stopped_then_bg_then_fg", {sent(SIGTSTP), bg(), fg(), typed('x')}, false, 'x', "WFWF", {{SIGTSTP, true}}, ""},
    // Stopped again after the first `fg`: the catcher went back in after the
    // first stop, so the second gives the mode back too.
    {"stopped_twice",
     {sent(SIGTSTP), fg(), sent(SIGTSTP), fg(), typed('x')},
     false,
     'x',
     "WFWFWF",
     {{SIGTSTP, true}, {SIGTSTP, true}},
     ""},
    // SIGSTOP leaves the key-wait mode in place. Sent on with `bg`, the run
    // gives it back from the background, since nobody has taken the
    // terminal since; unless the shell has put a mode of its own there.
    {"sigstop_then_bg_then_fg", {sigstop(), bg(), fg(), typed('x')}, false, 'x', "WFWF", {}, ""},
    {"sigstop_shell_mode_then_bg_then_fg",
     {sigstop(), shell_mode(), bg(), fg(), typed('x')},
     false,
     'x',
     "WWF",
     {},
     ""},
    {"sigstop_raw_mode_of_another_input_then_bg_then_fg",
     {sigstop(), shell_mode(kRawOtherInput), bg(), fg(), typed('x')},
     false,
     'x',
     "WWF",
     {},
     ""},
    {"sigstop_raw_mode_of_another_minimum_then_bg_then_fg",
     {sigstop(), shell_mode(kRawOtherMinimum), bg(), fg(), typed('x')},
     false,
     'x',
     "WWF",
     {},
     ""},
    {"sigstop_raw_mode_of_another_interrupt_then_bg_then_fg",
     {sigstop(), shell_mode(kRawOtherInterrupt), bg(), fg(), typed('x')},
     false,
     'x',
     "WWF",
     {},
     ""},
    // A process group that no shell controls (an orphaned one) is not
    // stopped by SIGTSTP, and no SIGCONT follows: the wait takes its mode
    // again by itself.
    {"stop_refused_in_an_orphaned_group", {sent(SIGTSTP), typed('x')}, true, 'x', "WFWF", {{SIGTSTP, true}}, ""},
    // SIGTERM: the mode goes back, then the signal again with its default
    // action (here the fake only notes it).
    {"terminated", {sent(SIGTERM), typed('x')}, false, 'x', "WF", {{SIGTERM, true}}, ""},
};

class KeyWaitThroughTheCalls : public ::testing::TestWithParam<WaitCase> {};

TEST_P(KeyWaitThroughTheCalls, GivesTheKeyAndTheModesInOrder) {
  const WaitCase& c = GetParam();
  FakeTerminal::reset();
  FakeTerminal::input.assign(c.arrivals.begin(), c.arrivals.end());
  FakeTerminal::stop_refused = c.stop_refused;
  // A signal the caller blocked, which the wait leaves alone.
  sigaddset(&FakeTerminal::mask, SIGCHLD);
  const sigset_t before = FakeTerminal::mask;
  EXPECT_EQ(posix::getch(FakeTerminal::calls(), -1), c.code);
  EXPECT_EQ(FakeTerminal::modes_set, c.modes_set);
  EXPECT_EQ(FakeTerminal::raised, c.raised);
  EXPECT_EQ(left_over(), c.left_over);
  EXPECT_TRUE(FakeTerminal::every_mode_set_held_off_ttou);
  EXPECT_TRUE(FakeTerminal::every_action_written_held_off);
  EXPECT_TRUE(FakeTerminal::every_catcher_kept_errno);
  EXPECT_EQ(kind_of(FakeTerminal::mode), 'F');
  expect_dispositions_as_before();
  expect_mask_as(before);
}

INSTANTIATE_TEST_SUITE_P(Arrivals, KeyWaitThroughTheCalls, ::testing::ValuesIn(kWaits),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// A signal during a key's gap takes some of it; the wait after it is for
// the time left, not for a whole gap again (else a stream of signals could
// hold a lone Esc for ever), and once the gap is used up poll only looks.
TEST(KeyGapThroughTheCalls, AnInterruptionLeavesOnlyTheRestOfTheGap) {
  static_assert(FakeTerminal::kSignalAfterMilliseconds == 20);
  FakeTerminal::reset();
  FakeTerminal::input = {typed(kEscape), fg(), fg(), fg(), silence(), typed('x')};
  EXPECT_EQ(posix::getch(FakeTerminal::calls(), -1), kEscape);
  EXPECT_EQ(FakeTerminal::poll_timeouts, (std::vector<int>{50, 30, 10, 0}));
  EXPECT_EQ(left_over(), "x");
}

// Bytes that came in one block with the line before them (typed ahead
// under a shell's line editor) are kept by the keyboard device: the wait
// takes them first, and a key's gap finds them there without asking the
// terminal; once they are used up, the gap waits on the terminal again.
TEST(KeptBytesThroughTheCalls, AreTakenFirstAndWithinTheGap) {
  const struct {
    const char* name;
    std::string block;  // read by the line before the wait, in one piece
    std::vector<Arrival> arrivals;
    int code;
    std::vector<int> poll_timeouts;
    std::string left_over;
  } cases[] = {
      {"cursor_up_kept_whole", "1\r\x1b[A", {silence(), typed('x')}, 0, {}, "x"},
      {"cursor_up_kept_in_part", "1\r\x1b[", {typed('A'), typed('x')}, 0, {50}, "x"},
      {"escape_kept_alone", "1\r\x1b", {silence(), typed('x')}, kEscape, {50}, "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTerminal::reset();
    FakeTerminal::input.assign(c.arrivals.begin(), c.arrivals.end());
    static std::string block;
    block = c.block;
    // The block comes first, then the terminal's own bytes.
    static constexpr auto block_then_terminal = [](int fd, void* buffer, std::size_t count) -> ssize_t {
      if (block.empty()) return FakeTerminal::read(fd, buffer, count);
      const std::size_t n = std::min(count, block.size());
      block.copy(static_cast<char*>(buffer), n);
      block.erase(0, n);
      return static_cast<ssize_t>(n);
    };
    static constexpr tempconv::sys::Calls kBlockFirst{block_then_terminal, FakeTerminal::write, FakeTerminal::poll};
    tempconv::streams::InputDevice keyboard(STDIN_FILENO, kBlockFirst);
    keyboard.set_splits_lines(true);
    char line[tempconv::streams::kBufferSize];
    ASSERT_EQ(keyboard.read(line, sizeof line), 2);
    EXPECT_EQ(posix::getch(FakeTerminal::calls(), keyboard), c.code);
    EXPECT_EQ(FakeTerminal::poll_timeouts, c.poll_timeouts);
    EXPECT_EQ(left_over(), c.left_over);
    EXPECT_EQ(kind_of(FakeTerminal::mode), 'F');
  }
}

// The mode calls failing: interrupted ones are made again; a terminal that
// refuses the key-wait mode is read in the mode it has, each change tried
// once; a handle that is no terminal gives its bytes as they are.
TEST(ModeCallsThatFail, InterruptedAreRetriedRefusedAreLeft) {
  const struct {
    const char* name;
    std::deque<int> get_mode_errors;
    std::deque<int> set_mode_errors;
    bool refuses_every_mode;
    int code;
    const char* modes_at_reads;
    const char* modes_set;
    int set_mode_attempts;
    const char* left_over;
  } cases[] = {
      {"tcgetattr_interrupted", {EINTR}, {}, false, 0, "WWW", "WF", 2, "x"},
      {"tcsetattr_interrupted", {}, {EINTR}, false, 0, "WWW", "WF", 3, "x"},
      {"tcsetattr_refused", {}, {}, true, 0, "FFF", "", 2, "x"},
      {"not_a_terminal", {ENOTTY}, {}, false, kEscape, "F", "", 0, "[Ax"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTerminal::reset();
    FakeTerminal::input = {typed(kEscape), typed('['), typed('A'), typed('x')};
    FakeTerminal::get_mode_errors = c.get_mode_errors;
    FakeTerminal::set_mode_errors = c.set_mode_errors;
    FakeTerminal::refuses_every_mode = c.refuses_every_mode;
    EXPECT_EQ(posix::getch(FakeTerminal::calls(), -1), c.code);
    EXPECT_EQ(FakeTerminal::modes_at_reads, c.modes_at_reads);
    EXPECT_EQ(FakeTerminal::modes_set, c.modes_set);
    EXPECT_EQ(FakeTerminal::set_mode_attempts, c.set_mode_attempts);
    EXPECT_EQ(left_over(), c.left_over);
    EXPECT_EQ(kind_of(FakeTerminal::mode), 'F');
    expect_dispositions_as_before();
  }
}

// Every other signal whose default action ends the process, the real-time
// ones at both ends of their range included: the mode goes back, the
// signal is raised again with its default action in place, which ends the
// run, and every other caught signal is held off meanwhile.
TEST(EndingSignalsThroughTheCalls, GiveTheModeBackThenEndTheRun) {
  const int signals[] = {SIGUSR1, SIGUSR2, SIGALRM,  SIGVTALRM, SIGPROF,     SIGPOLL, SIGPWR,
                         SIGXCPU, SIGXFSZ, SIGSEGV,  SIGBUS,    SIGFPE,      SIGILL,  SIGABRT,
                         SIGSYS,  SIGTRAP, SIGRTMIN, SIGRTMAX,  SIGRTMIN + 1};
  for (const int signal_number : signals) {
    SCOPED_TRACE(sigabbrev_np(signal_number) != nullptr ? sigabbrev_np(signal_number) : "real-time");
    FakeTerminal::reset();
    FakeTerminal::input = {sent(signal_number), typed('x')};
    EXPECT_EQ(posix::getch(FakeTerminal::calls(), -1), 'x');
    EXPECT_EQ(FakeTerminal::raised, (std::vector<Raised>{{signal_number, true}}));
    EXPECT_EQ(FakeTerminal::modes_set, "WF");
    EXPECT_EQ(sigismember(&FakeTerminal::mask_at_raise, SIGTERM), 1);
    EXPECT_EQ(sigismember(&FakeTerminal::mask_at_raise, SIGRTMAX), 1);
    EXPECT_EQ(sigismember(&FakeTerminal::mask_at_raise, SIGSEGV), 1);
    EXPECT_EQ(FakeTerminal::actions[signal_number].sa_handler, SIG_DFL) << "not put back";
    expect_dispositions_as_before();
  }
}

// A handler found on one of those (a sanitizer's report of a fault, a
// timer's own handler) stays in charge during the wait, and an ignored one
// stays ignored.
TEST(EndingSignalsThroughTheCalls, AHandlerOrIgnoreFoundStaysInPlace) {
  static int handled = 0;
  handled = 0;
  struct Found {
    int signal_number;
    void (*handler)(int);
  };
  const Found found[] = {{SIGSEGV, [](int) { ++handled; }}, {SIGALRM, [](int) { ++handled; }}, {SIGUSR1, SIG_IGN}};
  FakeTerminal::reset();
  for (const Found& f : found) FakeTerminal::actions[f.signal_number].sa_handler = f.handler;
  FakeTerminal::input = {sent(SIGSEGV), sent(SIGALRM), sent(SIGUSR1), typed('x')};
  EXPECT_EQ(posix::getch(FakeTerminal::calls(), -1), 'x');
  EXPECT_EQ(handled, 2);
  EXPECT_TRUE(FakeTerminal::raised.empty());
  EXPECT_EQ(FakeTerminal::modes_set, "WF");
  for (const Found& f : found) EXPECT_EQ(FakeTerminal::actions[f.signal_number].sa_handler, f.handler);
}

// A disposition left in charge is not even written back: over two waits
// the ignored SIGQUIT and the handler found on SIGSEGV see no set_action
// that installs anything, while SIGINT's is replaced and put back each time.
TEST(EndingSignalsThroughTheCalls, ADispositionLeftInChargeIsNeverWritten) {
  FakeTerminal::reset();
  FakeTerminal::actions[SIGSEGV].sa_handler = [](int) {};
  for (const char key : {'a', 'b'}) {
    FakeTerminal::input = {typed(key)};
    EXPECT_EQ(posix::getch(FakeTerminal::calls(), -1), key);
  }
  EXPECT_EQ(FakeTerminal::actions_written[SIGQUIT], 0);
  EXPECT_EQ(FakeTerminal::actions_written[SIGSEGV], 0);
  EXPECT_EQ(FakeTerminal::actions_written[SIGINT], 4);
  expect_dispositions_as_before();
}

// A catcher the system refuses to install (a C library keeps some signals
// for itself, an emulator others): the wait goes on without it, and the
// disposition it did not replace is not written back afterwards.
TEST(EndingSignalsThroughTheCalls, ARefusedCatcherIsNotPutBack) {
  FakeTerminal::reset();
  FakeTerminal::refused_catchers = {SIGTERM, SIGUSR1};
  FakeTerminal::input = {typed('x')};
  EXPECT_EQ(posix::getch(FakeTerminal::calls(), -1), 'x');
  EXPECT_EQ(FakeTerminal::install_attempts[SIGTERM], 1);
  EXPECT_EQ(FakeTerminal::install_attempts[SIGUSR1], 1);
  EXPECT_EQ(FakeTerminal::install_attempts[SIGINT], 2);
  EXPECT_EQ(FakeTerminal::modes_set, "WF");
  expect_dispositions_as_before();
}

// Bracketed paste goes on with the key-wait mode and off with the mode
// found, on the display when handle 0 is the controlling terminal, around stops
// and continues too ('h' on, 'l' off among the modes set). A terminal on
// handle 0 that is not the run's controlling one (setsid, < /dev/pts/N)
// has no foreground group to ask for: the key-wait mode is taken all the
// same.
TEST(BracketedPasteThroughTheCalls, OnExactlyWhileTheKeyWaitModeIsIn) {
  const int display = FakeTerminal::kDisplay;
  const struct {
    const char* name;
    std::vector<Arrival> arrivals;
    int display;
    bool controlling;
    const char* modes_set;
  } cases[] = {
      {"key", {typed('x')}, display, true, "WhlF"},
      {"paste_is_one_key", typed_text(kPasteStart + "a\rb\r" + kPasteEnd), display, true, "WhlF"},
      {"stopped_then_fg", {sent(SIGTSTP), fg(), typed('x')}, display, true, "WhlFWhlF"},
      {"terminated", {sent(SIGTERM), typed('x')}, display, true, "WhlF"},
      {"alarm", {sent(SIGALRM), typed('x')}, display, true, "WhlF"},
      // The shell took the terminal while the run was stopped: its mode and
      // its own paste setting are left alone.
      {"sigstop_shell_mode_then_bg_then_fg",
       {sigstop(), shell_mode(), bg(), fg(), typed('x')},
       display,
       true,
       "WhWhlF"},
      {"no_display", {typed('x')}, -1, true, "WF"},
      {"not_the_controlling_terminal", {typed('x')}, display, false, "WF"},
      {"not_the_controlling_terminal_terminated", {sent(SIGTERM), typed('x')}, display, false, "WF"},
      {"not_the_controlling_terminal_stopped", {sent(SIGTSTP), typed('x')}, display, false, "WFWF"},
      {"not_the_controlling_terminal_continued", {sent(SIGCONT), typed('x')}, display, false, "WWF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTerminal::reset();
    FakeTerminal::input.assign(c.arrivals.begin(), c.arrivals.end());
    FakeTerminal::controlling = c.controlling;
    const sigset_t before = FakeTerminal::mask;
    (void)posix::getch(FakeTerminal::calls(), c.display);
    EXPECT_EQ(FakeTerminal::modes_set, c.modes_set);
    EXPECT_EQ(left_over(), "");
    EXPECT_EQ(kind_of(FakeTerminal::mode), 'F');
    // On a terminal that is not the controlling one, the catchers' question
    // for the foreground group fails with ENOTTY: errno goes back all the same.
    EXPECT_TRUE(FakeTerminal::every_catcher_kept_errno);
    expect_dispositions_as_before();
    expect_mask_as(before);
  }
}

// A display that takes a switch a few bytes at a time (a short write)
// still gets all of it, around a stop too.
TEST(BracketedPasteThroughTheCalls, ASwitchWrittenInPiecesArrivesWhole) {
  for (const std::size_t piece : {std::size_t{1}, std::size_t{3}}) {
    SCOPED_TRACE(piece);
    FakeTerminal::reset();
    FakeTerminal::display_piece = piece;
    FakeTerminal::input = {sent(SIGTSTP), fg(), typed('x')};
    EXPECT_EQ(posix::getch(FakeTerminal::calls(), FakeTerminal::kDisplay), 'x');
    EXPECT_EQ(FakeTerminal::modes_set, "WhlFWhlF");
    EXPECT_EQ(FakeTerminal::display_pending, "");
  }
}

// The screen's side of the calls for clrscr: the controlling terminal on
// the display's descriptor, and handle 1 that is that terminal or not. The
// drain stops a background run until `fg`, or returns at once as it does
// when SIGTTOU is ignored or blocked, or fails as for an orphaned group.
struct FakeScreen {
  static constexpr pid_t kOwnGroup = 100;
  static constexpr pid_t kShellGroup = 200;
  static constexpr int kDisplay = 7;
  enum Drain { kStopsUntilFg, kReturnsAtOnce, kFailsOrphaned };

  static inline bool foreground = true;
  static inline bool output_on_terminal = true;
  static inline Drain drain_kind = kStopsUntilFg;
  static inline int drains = 0;
  static inline std::string written;

  static pid_t terminal_group(int fd) noexcept {
    if (fd != kDisplay && !(fd == STDOUT_FILENO && output_on_terminal)) return FakeTerminal::fail(ENOTTY);
    return foreground ? kOwnGroup : kShellGroup;
  }
  static pid_t own_group() noexcept { return kOwnGroup; }
  static int drain(int fd) {
    ++drains;
    if (fd != kDisplay) return FakeTerminal::fail(EBADF);
    if (drain_kind == kFailsOrphaned) return FakeTerminal::fail(EIO);
    if (drain_kind == kStopsUntilFg) foreground = true;
    return 0;
  }
  static ssize_t write(int fd, const void* bytes, std::size_t count) {
    if (fd != kDisplay) return FakeTerminal::fail(EBADF);
    written.append(static_cast<const char*>(bytes), count);
    return static_cast<ssize_t>(count);
  }
  static ssize_t no_read(int, void*, std::size_t) { return FakeTerminal::unexpected("read"); }
  static int no_poll(pollfd*, nfds_t, int) { return FakeTerminal::unexpected("poll"); }

  static const posix::TerminalCalls& calls() {
    static constexpr posix::TerminalCalls fake{
        {no_read, write, no_poll},
        nullptr,
        nullptr,
        drain,
        terminal_group,
        own_group,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return fake;
  }
};

// In the foreground the screen is cleared at once. In the background it is
// cleared only once the run is in the foreground: after the stop the drain
// makes, when the output is on the terminal; never when the output is
// elsewhere (and the run does not stop for it), nor when the drain returns
// with the run still in the background (SIGTTOU ignored or blocked), nor
// when no shell can bring the run back.
TEST(ClearThroughTheCalls, OnlyInTheForeground) {
  const struct {
    const char* name;
    int display;
    bool foreground;
    bool output_on_terminal;
    FakeScreen::Drain drain;
    bool cleared;
    int drains;
  } cases[] = {
      {"foreground", FakeScreen::kDisplay, true, true, FakeScreen::kStopsUntilFg, true, 0},
      {"foreground_output_elsewhere", FakeScreen::kDisplay, true, false, FakeScreen::kStopsUntilFg, true, 0},
      {"background_stopped_then_fg", FakeScreen::kDisplay, false, true, FakeScreen::kStopsUntilFg, true, 1},
      {"background_output_elsewhere", FakeScreen::kDisplay, false, false, FakeScreen::kStopsUntilFg, false, 0},
      {"background_ttou_ignored_or_blocked", FakeScreen::kDisplay, false, true, FakeScreen::kReturnsAtOnce, false, 1},
      {"background_orphaned", FakeScreen::kDisplay, false, true, FakeScreen::kFailsOrphaned, false, 1},
      {"no_display", -1, true, true, FakeScreen::kStopsUntilFg, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeScreen::foreground = c.foreground;
    FakeScreen::output_on_terminal = c.output_on_terminal;
    FakeScreen::drain_kind = c.drain;
    FakeScreen::drains = 0;
    FakeScreen::written.clear();
    posix::clrscr(FakeScreen::calls(), c.display);
    EXPECT_EQ(FakeScreen::written, c.cleared ? kClear : "");
    EXPECT_EQ(FakeScreen::drains, c.drains);
  }
}

// The open side of the calls, for the display's descriptor.
struct FakeOpen {
  static inline int opened = -1;  // what open() gives
  static inline int moved = -1;   // what the copy gives
  static inline std::string path;
  static inline int flags = 0;
  static inline int copied = -2;  // the descriptor copied, and the lowest number asked for
  static inline int lowest = -2;
  static inline std::vector<int> closed;

  static int open(const char* p, int f) {
    path = p;
    flags = f;
    return opened < 0 ? FakeTerminal::fail(ENXIO) : opened;
  }
  static int duplicate_from(int fd, int low) {
    copied = fd;
    lowest = low;
    return moved < 0 ? FakeTerminal::fail(EMFILE) : moved;
  }
  static int close(int fd) {
    closed.push_back(fd);
    return 0;
  }

  static const posix::TerminalCalls& calls() {
    static constexpr posix::TerminalCalls fake{
        {nullptr, nullptr, nullptr},
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        open,
        duplicate_from,
        close,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return fake;
  }
};

// The controlling terminal goes on a descriptor above the standard handles,
// even when open() gives one of them (a closed standard input or output), and the
// first descriptor is closed; without a terminal, or when the copy fails,
// there is no display, never a standard handle standing for one.
TEST(DisplayThroughTheCalls, OpenedAboveTheStandardHandles) {
  const struct {
    const char* name;
    int opened;
    int moved;
    int display;
    std::vector<int> closed;
  } cases[] = {
      {"opened_as_handle_0", 0, 3, 3, {0}}, {"opened_as_handle_1", 1, 3, 3, {1}}, {"opened_above", 5, 3, 3, {5}},
      {"no_terminal", -1, 3, -1, {}},       {"copy_failed", 4, -1, -1, {4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeOpen::opened = c.opened;
    FakeOpen::moved = c.moved;
    FakeOpen::copied = FakeOpen::lowest = -2;
    FakeOpen::closed.clear();
    EXPECT_EQ(posix::open_display(FakeOpen::calls()), c.display);
    EXPECT_EQ(FakeOpen::path, "/dev/tty");
    EXPECT_EQ(FakeOpen::flags, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (c.opened >= 0) {
      EXPECT_EQ(FakeOpen::copied, c.opened);
      EXPECT_EQ(FakeOpen::lowest, 3);
    }
    EXPECT_EQ(FakeOpen::closed, c.closed);
  }
}

}  // namespace
