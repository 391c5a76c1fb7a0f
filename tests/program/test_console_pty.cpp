// The built program on a real pseudo-terminal, used as a person uses it:
// what the screen shows, when the program waits, which keys end the key
// wait, and the terminal's mode after every way out.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "support/dialogue_texts.hpp"
#include "support/key_case.hpp"
#include "support/pipe.hpp"
#include "support/pty_session.hpp"
#include "support/run_program.hpp"
#include "support/screen_model.hpp"
#include "support/terminal_texts.hpp"

namespace {

using tempconv::testing::in_key_wait;
using tempconv::testing::kClear;
using tempconv::testing::KeyCase;
using tempconv::testing::kFirstPrompt;
using tempconv::testing::kPasteEnd;
using tempconv::testing::kPasteOff;
using tempconv::testing::kPasteOn;
using tempconv::testing::kPasteStart;
using tempconv::testing::kSecondPrompt;
using tempconv::testing::Pipe;
using namespace std::chrono_literals;
using tempconv::testing::describe_mode;
using tempconv::testing::kPtyColumns;
using tempconv::testing::kPtyRows;
using tempconv::testing::PtyEnd;
using tempconv::testing::PtyOptions;
using tempconv::testing::PtySession;
using tempconv::testing::same_mode;
using tempconv::testing::Screen;
using tempconv::testing::visible;

using Lines = std::vector<std::string>;

// The screen after the run, starting from a window full of old text, so a
// clear that did not happen shows.
Screen screen_after(const std::string& transcript) {
  Screen screen(kPtyRows, kPtyColumns, '#');
  screen.feed(transcript);
  return screen;
}

// The terminal as the program found it, and nothing typed left behind.
void expect_terminal_given_back(const PtySession& session) {
  EXPECT_TRUE(same_mode(session.mode(), session.initial_mode()))
      << "now:    " << describe_mode(session.mode()) << "\nbefore: " << describe_mode(session.initial_mode());
  EXPECT_EQ(session.pending_input(), 0) << "bytes left for the shell";
}

// Types the two lines of a run and waits until the key wait has begun.
void answer_and_reach_key_wait(PtySession& session, const std::string& first, const std::string& second) {
  ASSERT_TRUE(session.wait_for_output(kFirstPrompt));
  session.send(first);
  ASSERT_TRUE(session.wait_for_output(kSecondPrompt));
  session.send(second);
  ASSERT_TRUE(session.wait_for_mode(in_key_wait)) << visible(session.transcript());
}

TEST(ConsoleOnTerminal, ClearedScreenThenPromptsBeforeInputThenThreeLines) {
  PtySession session;
  ASSERT_TRUE(session.wait_for_output(kFirstPrompt));
  // The clear comes first, with nothing before it, and the prompt is on
  // screen while the program waits for the line.
  EXPECT_EQ(visible(session.transcript()), visible(kClear + kFirstPrompt));
  session.watch(200ms);
  ASSERT_TRUE(session.running());
  EXPECT_EQ(session.transcript().find(kSecondPrompt), std::string::npos);

  session.send("100\r");
  ASSERT_TRUE(session.wait_for_output(kSecondPrompt));
  session.send("1\r");
  ASSERT_TRUE(session.wait_for_mode(in_key_wait));
  ASSERT_TRUE(session.wait_for_output("Faranheit=212")) << "the result is on screen during the wait";
  session.watch(100ms);
  ASSERT_TRUE(session.running()) << "the key wait ended without a key";
  session.send("x");
  const PtyEnd end = session.finish();
  EXPECT_EQ(end.status, 0);

  const Screen screen = screen_after(session.transcript());
  EXPECT_EQ(screen.lines(), (Lines{"Enter the temperature=100", "Choose a value 1 or 2=1", "Faranheit=212"}));
  EXPECT_EQ(screen.cursor(), std::make_pair(2, 13));
  EXPECT_EQ(visible(screen.not_understood()), "");
  expect_terminal_given_back(session);
}

// Line input is the terminal's own: Enter alone and a blank line wait for
// the next line, and Erase edits the line before it is delivered.
TEST(ConsoleOnTerminal, LineInputWaitsForAWholeLineAndCanBeEdited) {
  PtySession session;
  ASSERT_TRUE(session.wait_for_output(kFirstPrompt));
  session.send("\r");
  session.send("   \r");
  session.send("-4");
  session.watch(300ms);
  EXPECT_EQ(session.transcript().find(kSecondPrompt), std::string::npos) << visible(session.transcript());
  session.send("x\b0\r");
  ASSERT_TRUE(session.wait_for_output(kSecondPrompt));
  session.send("2\r");
  ASSERT_TRUE(session.wait_for_mode(in_key_wait));
  session.send("q");
  EXPECT_EQ(session.finish().status, 0);
  EXPECT_EQ(screen_after(session.transcript()).lines(),
            (Lines{"Enter the temperature=", "", "-40", "Choose a value 1 or 2=2", "Celsius=-40"}));
  expect_terminal_given_back(session);
}

// The terminal's line editing erases a tab by the columns it counts from
// where the line began, which it takes from what was written before: the
// clear must leave that count at the cursor's true column, or Backspace
// after a Tab at the first prompt moves back into the prompt ("Enter the
// temperatur2=4").
TEST(ConsoleOnTerminal, TabThenBackspaceAtTheFirstPromptErasesOnlyTheTab) {
  PtySession session;
  ASSERT_TRUE(session.wait_for_output(kFirstPrompt));
  session.send("4\t\b2\r");
  ASSERT_TRUE(session.wait_for_output(kSecondPrompt));
  session.send("1\r");
  ASSERT_TRUE(session.wait_for_mode(in_key_wait));
  session.send("x");
  EXPECT_EQ(session.finish().status, 0);
  const Screen screen = screen_after(session.transcript());
  EXPECT_EQ(screen.lines(), (Lines{"Enter the temperature=42", "Choose a value 1 or 2=1", "Faranheit=107.599998"}));
  EXPECT_EQ(visible(screen.not_understood()), "");
}

TEST(ConsoleOnTerminal, TwoNumbersOnOneLineNeedNoSecondLine) {
  PtySession session;
  ASSERT_TRUE(session.wait_for_output(kFirstPrompt));
  session.send("100 2\r");
  ASSERT_TRUE(session.wait_for_mode(in_key_wait));
  session.send(" ");
  EXPECT_EQ(session.finish().status, 0);
  EXPECT_EQ(screen_after(session.transcript()).lines(),
            (Lines{"Enter the temperature=100 2", "Choose a value 1 or 2=Celsius=37.777779"}));
  expect_terminal_given_back(session);
}

// Everything typed at once, the key included, before the program has read
// a thing: the key is still there for the key wait.
TEST(ConsoleOnTerminal, KeyTypedAheadEndsTheWait) {
  PtySession session;
  session.send("100\r1\rk");
  const PtyEnd end = session.finish(5s);
  ASSERT_FALSE(end.timed_out) << "the key typed ahead was lost";
  EXPECT_EQ(end.status, 0);
  expect_terminal_given_back(session);
}

// Under bash, the line editor holds the terminal in a mode of its own (no
// line mode, no echo, no CR-to-LF mapping) until it starts the command, so
// lines typed ahead wait in the queue as raw bytes, Enter as CR; once the
// line mode is back, the program's first read gets them all in one block
// ("37\r1\rx"). The body does what the editor does: the same mode until
// `queued` bytes wait (VMIN makes poll wait for them), the found mode back,
// then the program.
PtySession::Body under_a_line_editor(std::size_t queued) {
  return [queued] {
    termios found{};
    if (::tcgetattr(STDIN_FILENO, &found) != 0) return 126;
    termios editing = found;
    editing.c_iflag &= ~tcflag_t{ICRNL};
    editing.c_lflag &= ~tcflag_t{ICANON | ECHO};
    editing.c_cc[VMIN] = static_cast<cc_t>(queued);
    editing.c_cc[VTIME] = 0;
    if (::tcsetattr(STDIN_FILENO, TCSANOW, &editing) != 0) return 126;
    pollfd queue{STDIN_FILENO, POLLIN, 0};
    while (::poll(&queue, 1, -1) < 0) {
    }
    if (::tcsetattr(STDIN_FILENO, TCSANOW, &found) != 0) return 126;
    const char* program = tempconv::testing::program_path();
    ::execl(program, program, static_cast<char*>(nullptr));
    return 127;
  };
}

bool editor_holds_the_terminal(const termios& mode) { return (mode.c_iflag & ICRNL) == 0; }

struct TypedAhead {
  const char* name;
  std::string queued;      // typed before the program starts
  std::string then_typed;  // typed once it waits for its second line ("": nothing)
  Lines screen;
};

const TypedAhead kTypedAhead[] = {
    {"both_lines_and_the_key", "37\r1\rx", "", {"Enter the temperature=Choose a value 1 or 2=Faranheit=98.599998"}},
    {"first_line_only", "37\r", "1\r", {"Enter the temperature=Choose a value 1 or 2=1", "Faranheit=98.599998"}},
    {"blank_lines_and_two_numbers_on_one",
     "\r \r100 1\rq",
     "",
     {"Enter the temperature=Choose a value 1 or 2=Faranheit=212"}},
    {"a_cursor_key_as_the_key",
     "100\r2\r\x1b[A",
     "",
     {"Enter the temperature=Choose a value 1 or 2=Celsius=37.777779"}},
};

void PrintTo(const TypedAhead& typed, std::ostream* out) { *out << typed.name; }

class TypedAheadUnderALineEditor : public ::testing::TestWithParam<TypedAhead> {};

// Each CR queued is the end of a line, and what follows it is the next
// line or the key: the dialogue is the one typed, the key ends the wait,
// nothing is left for the shell.
TEST_P(TypedAheadUnderALineEditor, EachEnterEndsALineAndTheRestWaitsItsTurn) {
  const TypedAhead& typed = GetParam();
  PtySession session(under_a_line_editor(typed.queued.size()));
  ASSERT_TRUE(session.wait_for_mode(editor_holds_the_terminal));
  session.send(typed.queued);
  if (!typed.then_typed.empty()) {
    ASSERT_TRUE(session.wait_for_output(kSecondPrompt)) << visible(session.transcript());
    session.send(typed.then_typed);
    ASSERT_TRUE(session.wait_for_mode(in_key_wait)) << visible(session.transcript());
    session.send("x");
  }
  const PtyEnd end = session.finish(5s);
  ASSERT_FALSE(end.timed_out) << "still waiting: " << visible(session.transcript());
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(screen_after(session.transcript()).lines(), typed.screen);
  expect_terminal_given_back(session);
}

INSTANTIATE_TEST_SUITE_P(Lines, TypedAheadUnderALineEditor, ::testing::ValuesIn(kTypedAhead),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// The same under bash itself: the command and the lines after it typed in
// one go at its prompt.
TEST(ConsoleOnTerminal, LinesTypedAheadAtABashPromptStayApart) {
  const std::string program = tempconv::testing::program_path();
  PtySession session([] {
    ::setenv("PS1", "bash$ ", 1);
    ::setenv("HISTFILE", "/dev/null", 1);
    char* argv[] = {const_cast<char*>("bash"), const_cast<char*>("--norc"), const_cast<char*>("--noprofile"),
                    const_cast<char*>("-i"), nullptr};
    ::execv("/bin/bash", argv);
    return 127;
  });
  ASSERT_TRUE(session.wait_for_output("bash$ "));
  ASSERT_TRUE(session.wait_for_mode(editor_holds_the_terminal));
  session.send("exec '" + program + "'\r37\r1\rx");
  const PtyEnd end = session.finish(5s);
  ASSERT_FALSE(end.timed_out) << "still waiting: " << visible(session.transcript());
  EXPECT_EQ(end.status, 0);
  EXPECT_NE(session.transcript().find(kFirstPrompt + kSecondPrompt + "Faranheit=98.599998"), std::string::npos)
      << visible(session.transcript());
  EXPECT_EQ(session.pending_input(), 0) << "bytes left for the shell";
}

const KeyCase kKeys[] = {
    {"letter", "x"},         {"enter", "\r"},
    {"space", " "},          {"ctrl_c", "\x03"},
    {"ctrl_z", "\x1a"},      {"ctrl_backslash", "\x1c"},
    {"ctrl_d", "\x04"},      {"lone_escape", "\x1b"},
    {"cursor_up", "\x1b[A"}, {"f1", "\x1bOP"},
    {"f5", "\x1b[15~"},      {"ctrl_right", "\x1b[1;5C"},
    {"alt_x", "\x1bx"},      {"e_acute_utf8", "\xc3\xa9"},
};

class KeyEndingTheWait : public ::testing::TestWithParam<KeyCase> {};

// Any key ends the wait and the normal end follows: status 0, no signal
// from Ctrl-C, Ctrl-Z or Ctrl-\, nothing echoed, none of a cursor or
// function key's bytes left over for the shell, the mode as it was.
TEST_P(KeyEndingTheWait, NormalEndNothingShownNothingLeft) {
  PtySession session;
  answer_and_reach_key_wait(session, "100\r", "1\r");
  session.send(GetParam().typed);
  const PtyEnd end = session.finish();
  ASSERT_FALSE(end.timed_out);
  EXPECT_EQ(end.signal, 0);
  EXPECT_EQ(end.status, 0);
  const Screen screen = screen_after(session.transcript());
  EXPECT_EQ(screen.lines(), (Lines{"Enter the temperature=100", "Choose a value 1 or 2=1", "Faranheit=212"}));
  EXPECT_EQ(visible(screen.not_understood()), "");
  expect_terminal_given_back(session);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyEndingTheWait, ::testing::ValuesIn(kKeys),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// What a terminal sends of its own during the wait: a string answering a
// query, a key in 8-bit controls, a click of a mouse left in tracking mode
// by an earlier program (its press and release in one piece).
const KeyCase kTerminalReports[] = {
    {"apc_answer", "\x1b_Gi=31;OK\x1b\\"},
    {"pm_string", "\x1b^private\x1b\\"},
    {"sos_string", "\x1bXstring\x1b\\"},
    {"cursor_up_8bit",
     "\x9b"
     "A"},
    {"click_x10", "\x1b[M !!\x1b[M#!!"},
    {"click_sgr", "\x1b[<0;12;7M\x1b[<0;12;7m"},
};

INSTANTIATE_TEST_SUITE_P(TerminalReports, KeyEndingTheWait, ::testing::ValuesIn(kTerminalReports),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// The overflow report ends the run before the key wait: status 3, the two
// lines on the screen, the mode untouched.
TEST(ConsoleOnTerminal, OverflowEndsWithTheModeAsItWas) {
  PtySession session;
  ASSERT_TRUE(session.wait_for_output(kFirstPrompt));
  session.send("1e38\r");
  ASSERT_TRUE(session.wait_for_output(kSecondPrompt));
  session.send("1\r");
  const PtyEnd end = session.finish();
  ASSERT_FALSE(end.timed_out) << "waited for a key after the overflow";
  EXPECT_EQ(end.status, 3);
  EXPECT_EQ(screen_after(session.transcript()).lines(),
            (Lines{"Enter the temperature=1e38", "Choose a value 1 or 2=1", "Floating point error: Overflow.",
                   "Abnormal program termination"}));
  expect_terminal_given_back(session);
}

// A signal's name for a test's name: its abbreviation, or its place in
// the real-time range, which the C library sets at run time.
std::string signal_name(int signal_number) {
  if (signal_number >= SIGRTMIN && signal_number <= SIGRTMAX) {
    return "RTMIN_plus_" + std::to_string(signal_number - SIGRTMIN);
  }
  return sigabbrev_np(signal_number);
}

class SignalDuringTheWait : public ::testing::TestWithParam<int> {};

// Killed, hung up or quit while it waits for the key, or sent any other
// signal whose default action ends the process (a timer's, a user's, a
// fault's, a real-time one): the terminal gets its mode back, bracketed
// paste goes off, and the process still ends by that very signal. (The
// sanitizer runtime is told to leave the faults alone, as a plain build
// does; its own handlers stay in charge otherwise. The real-time range is
// this test's C library's, and the program's may start later: musl keeps
// one more for itself than glibc, so the lowest tried is SIGRTMIN + 1; and
// the emulator of the cross builds keeps the top of the range for itself
// (kill refuses SIGRTMAX and SIGRTMAX - 1 there). The calls' tests take
// both ends of the range.)
TEST_P(SignalDuringTheWait, ModeRestoredAndEndedByTheSignal) {
  const int signal_number = GetParam();
  PtyOptions options;
  options.extra_env = {"ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0"};
  PtySession session(options);
  answer_and_reach_key_wait(session, "100\r", "1\r");
  session.send_signal(signal_number);
  const PtyEnd end = session.finish();
  ASSERT_FALSE(end.timed_out);
  EXPECT_EQ(end.signal, signal_number);
  EXPECT_EQ(end.status, -1);
  expect_terminal_given_back(session);
  EXPECT_FALSE(screen_after(session.transcript()).bracketed_paste()) << visible(session.transcript());
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringTheWait,
                         ::testing::Values(SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                                           SIGPROF, SIGPOLL, SIGPWR, SIGXCPU, SIGXFSZ, SIGABRT, SIGSYS, SIGRTMIN + 1,
                                           SIGRTMIN + 10),
                         [](const auto& case_info) { return signal_name(case_info.param); });

// The signals a processor fault raises, sent here by kill. qemu-user (the
// cross builds) takes such a signal, when it arrives while the emulator runs
// its own code, for a fault of the code it translated and ends the program
// by SIGSEGV before its catcher runs (seen on riscv64 and s390x under load,
// for ILL and FPE); the tests over the calls cover these catchers there.
#if !defined(TEMPCONV_TESTS_EMULATED)
INSTANTIATE_TEST_SUITE_P(FaultSignals, SignalDuringTheWait, ::testing::Values(SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP),
                         [](const auto& case_info) { return signal_name(case_info.param); });
#endif

// What a terminal does with a paste: wraps it in ESC [ 200 ~ and
// ESC [ 201 ~ while the program has bracketed paste on, and sends it bare
// otherwise.
void paste(PtySession& session, const std::string& text) {
  const bool bracketed = screen_after(session.transcript()).bracketed_paste();
  session.send(bracketed ? kPasteStart + text + kPasteEnd : text);
}

// A paste of several lines during the key wait is one key: the wait ends,
// the normal end follows and none of it is left for the shell to run.
// Bracketed paste is on only during the wait, so the prompts before it take
// a paste as typed lines.
TEST(ConsoleOnTerminal, PasteDuringTheWaitIsOneKeyAndLeavesNothing) {
  PtySession session;
  answer_and_reach_key_wait(session, "100\r", "1\r");
  ASSERT_TRUE(session.wait_for_output("Faranheit=212" + kPasteOn)) << visible(session.transcript());
  const std::size_t switched_on = session.transcript().find(kPasteOn);
  paste(session, "echo PASTED-ONE\recho PASTED-TWO\r");
  const PtyEnd end = session.finish();
  ASSERT_FALSE(end.timed_out);
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(visible(session.transcript().substr(switched_on)), visible(kPasteOn + kPasteOff)) << "echoed or shown";
  const Screen screen = screen_after(session.transcript());
  EXPECT_EQ(screen.lines(), (Lines{"Enter the temperature=100", "Choose a value 1 or 2=1", "Faranheit=212"}));
  EXPECT_FALSE(screen.bracketed_paste());
  EXPECT_EQ(visible(screen.not_understood()), "");
  expect_terminal_given_back(session);
}

// The program on a terminal that is not its controlling one: started in a
// session of its own (setsid), with the terminal only as its handles. The
// key wait still takes one key without echo and without Enter, and gives
// the mode back on a key and on a signal alike. With no controlling
// terminal there is no screen to clear and no bracketed paste to switch.
class NotTheControllingTerminal : public ::testing::TestWithParam<int> {};

TEST_P(NotTheControllingTerminal, KeyWaitTakesOneKeyWithoutEcho) {
  const int signal_number = GetParam();
  Pipe pid_report;
  PtySession session([&]() -> int {
    const pid_t child = ::fork();
    if (child == 0) {
      if (::setsid() < 0) _exit(97);
      const char* program = tempconv::testing::program_path();
      ::execl(program, program, static_cast<char*>(nullptr));
      _exit(98);
    }
    if (child < 0 || ::write(pid_report.write_end, &child, sizeof child) != sizeof child) return 96;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    if (WIFSIGNALED(status)) {
      ::signal(WTERMSIG(status), SIG_DFL);
      ::raise(WTERMSIG(status));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 95;
  });
  answer_and_reach_key_wait(session, "100\r", "1\r");
  // The result is written before the wait begins.
  ASSERT_TRUE(session.wait_for_output("Faranheit=212"));
  const std::size_t waiting = session.transcript().size();
  if (signal_number == 0) {
    session.send("x");
  } else {
    pid_t program = -1;
    ASSERT_EQ(::read(pid_report.read_end, &program, sizeof program), static_cast<ssize_t>(sizeof program));
    ASSERT_EQ(::kill(program, signal_number), 0);
  }
  const PtyEnd end = session.finish();
  ASSERT_FALSE(end.timed_out) << "the key needed Enter";
  EXPECT_EQ(end.signal, signal_number);
  EXPECT_EQ(end.status, signal_number == 0 ? 0 : -1);
  EXPECT_EQ(visible(session.transcript().substr(waiting)), "") << "echoed";
  EXPECT_EQ(visible(session.transcript()), visible(kFirstPrompt + "100\r\n" + kSecondPrompt + "1\r\nFaranheit=212"));
  expect_terminal_given_back(session);
}

INSTANTIATE_TEST_SUITE_P(WaysOut, NotTheControllingTerminal, ::testing::Values(0, SIGTERM, SIGUSR1),
                         [](const auto& case_info) {
                           return case_info.param == 0 ? std::string("key") : signal_name(case_info.param);
                         });

// Started with hang-ups ignored (nohup): they stay ignored during the wait.
TEST(ConsoleOnTerminal, IgnoredHangupStaysIgnoredDuringTheWait) {
  PtyOptions options;
  options.ignored_signals = {SIGHUP};
  PtySession session(options);
  answer_and_reach_key_wait(session, "100\r", "1\r");
  session.send_signal(SIGHUP);
  session.watch(200ms);
  ASSERT_TRUE(session.running());
  EXPECT_TRUE(in_key_wait(session.mode()));
  session.send("x");
  EXPECT_EQ(session.finish().status, 0);
  expect_terminal_given_back(session);
}

// Standard output to a file, the terminal still the controlling one: the
// terminal is cleared, the file holds the dialogue and not a byte of the
// clearing.
TEST(ConsoleOnTerminal, OutputToAFileStillClearsTheTerminal) {
  PtyOptions options;
  options.stdout_file = tempconv::testing::temp_path("console-output.txt");
  PtySession session(options);
  ASSERT_TRUE(session.wait_for_output(kClear));
  session.send("100\r1\r");
  ASSERT_TRUE(session.wait_for_mode(in_key_wait));
  session.send("x");
  EXPECT_EQ(session.finish().status, 0);
  EXPECT_EQ(visible(session.transcript()), visible(kClear + "100\r\n1\r\n" + kPasteOn + kPasteOff));
  EXPECT_EQ(visible(tempconv::testing::read_file(*options.stdout_file)),
            visible(kFirstPrompt + kSecondPrompt + "Faranheit=212"));
  expect_terminal_given_back(session);
}

// TERM decides only whether the terminal can erase: one that says it
// cannot (dumb) gets no escape bytes; one with no TERM at all (env -i, some
// service managers) has nothing saying it cannot, so it is cleared like
// any other.
struct TermCase {
  const char* name;
  std::string term;  // for extra_env: "TERM=..." sets it, "TERM" removes it
  std::string transcript;
};

void PrintTo(const TermCase& c, std::ostream* out) { *out << c.name; }

class TermVariable : public ::testing::TestWithParam<TermCase> {};

TEST_P(TermVariable, DecidesWhetherTheTerminalIsCleared) {
  const TermCase& c = GetParam();
  PtyOptions options;
  options.extra_env = {c.term};
  PtySession session(options);
  answer_and_reach_key_wait(session, "100\r", "1\r");
  session.send("x");
  EXPECT_EQ(session.finish().status, 0);
  EXPECT_EQ(visible(session.transcript()), visible(c.transcript));
}

INSTANTIATE_TEST_SUITE_P(Terms, TermVariable,
                         ::testing::Values(TermCase{"dumb_is_not_sent_the_clear", "TERM=dumb",
                                                    kFirstPrompt + "100\r\n" + kSecondPrompt + "1\r\nFaranheit=212"},
                                           TermCase{"unset_is_cleared", "TERM",
                                                    kClear + kFirstPrompt + "100\r\n" + kSecondPrompt +
                                                        "1\r\nFaranheit=212" + kPasteOn + kPasteOff}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// No terminal at all (a job, CI): the clear does nothing and fails nothing,
// the key is the next byte of the input, and at its end the wait returns.
TEST(ConsoleWithoutTerminal, NoClearAndTheKeyIsTheNextInputByte) {
  for (const std::string input : {"100 1\nx", "100 1\n", "100 1"}) {
    const auto outcome = tempconv::testing::run_program(input);
    EXPECT_EQ(outcome.status, 0) << visible(input);
    EXPECT_EQ(visible(outcome.out), visible(kFirstPrompt + kSecondPrompt + "Faranheit=212")) << visible(input);
    EXPECT_EQ(outcome.err, "");
  }
}

}  // namespace
