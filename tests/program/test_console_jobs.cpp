// The built program as a good citizen of a terminal shared with a shell:
// job control during the key wait and at the start, standard handles that
// are closed, a terminal left non-blocking.
//
// The job-control cases run under Debian's dash in the pseudo-terminal: it
// puts each job in a process group of its own and does not repair the
// terminal's mode behind a job it stopped, so a mode the program does not
// give back shows. The test sends job-control signals to the job's process
// group, as the terminal and the shell's kill do.
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.hpp"
#include "support/dialogue_texts.hpp"
#include "support/pipe.hpp"
#include "support/pty_session.hpp"
#include "support/run_program.hpp"
#include "support/terminal_texts.hpp"

namespace {

using namespace std::chrono_literals;
using tempconv::testing::ChildOptions;
using tempconv::testing::ChildProcess;
using tempconv::testing::describe_mode;
using tempconv::testing::Handle;
using tempconv::testing::in_key_wait;
using tempconv::testing::kClear;
using tempconv::testing::kFirstPrompt;
using tempconv::testing::kPasteEnd;
using tempconv::testing::kPasteOff;
using tempconv::testing::kPasteOn;
using tempconv::testing::kPasteStart;
using tempconv::testing::kPrompts;
using tempconv::testing::kSecondPrompt;
using tempconv::testing::kShellPrompt;
using tempconv::testing::Pipe;
using tempconv::testing::program_path;
using tempconv::testing::PtyOptions;
using tempconv::testing::PtySession;
using tempconv::testing::same_mode;
using tempconv::testing::shell_body;
using tempconv::testing::visible;

// A dash session in the terminal, driven line by line.
class Shell {
 public:
  Shell() : session_(shell_body()) { EXPECT_TRUE(session_.wait_for_output(kShellPrompt)); }

  PtySession& session() { return session_; }
  std::size_t mark() const { return session_.transcript().size(); }
  std::string since(std::size_t from) const { return session_.transcript().substr(from); }

  // Types a command line and waits for what it shows and the next prompt.
  // The line ends in LF, which ends a line whatever mode the terminal is in.
  bool run(const std::string& line, const std::string& shows = "") {
    const std::size_t from = mark();
    session_.send(line + "\n");
    if (!shows.empty() && !session_.wait_for_output_from(from, shows, 5s)) return false;
    return session_.wait_for_output_from(from + line.size(), kShellPrompt, 5s);
  }

  // Starts the program in the foreground and answers both prompts.
  void start_and_reach_key_wait() {
    session_.send(std::string(program_path()) + "\r");
    ASSERT_TRUE(session_.wait_for_output(kFirstPrompt)) << visible(session_.transcript());
    session_.send("100\r1\r");
    ASSERT_TRUE(session_.wait_for_mode(in_key_wait)) << visible(session_.transcript());
    job_ = session_.foreground_group();
    ASSERT_GT(job_, 0);
  }

  // Stops the job as the terminal's Ctrl-Z or kill -TSTP would (or with
  // SIGSTOP), and waits for the shell to say so.
  void stop_job(int signal_number) {
    const std::size_t from = mark();
    ASSERT_EQ(::kill(-job_, signal_number), 0);
    ASSERT_TRUE(session_.wait_for_output_from(from, "Stopped", 5s)) << visible(since(from));
    ASSERT_TRUE(session_.wait_for_output_from(from, kShellPrompt, 5s));
  }

  // Brings the job back with `fg` and waits until its key wait has the
  // terminal again (npos, with a failure, if it does not). Returns the transcript's offset past the shell's echo
  // of `fg` and its line naming the job (the program's path, which may hold
  // any letter): whatever the terminal shows from there on comes after the
  // job took the terminal back.
  // Asks `jobs` until it lists the background job as stopped (up to about
  // five seconds): until the run has got as far as the clear, dash lists it
  // as running.
  bool listed_as_stopped() {
    for (int attempt = 0; attempt < 50; ++attempt) {
      const std::size_t from = mark();
      if (!run("jobs; echo listed", "listed")) return false;
      if (since(from).find("Stopped") != std::string::npos) return true;
      session_.watch(100ms);
    }
    return false;
  }

  std::size_t fg() {
    const std::size_t from = mark();
    const std::string job_line = "fg\r\n" + std::string(program_path()) + "\r\n";
    session_.send("fg\n");
    if (!session_.wait_for_mode(in_key_wait, 5s)) {
      ADD_FAILURE() << "no key-wait mode after fg";
      return std::string::npos;
    }
    if (!session_.wait_for_output_from(from, job_line, 5s)) {
      ADD_FAILURE() << "fg did not name the job: " << visible(since(from));
      return std::string::npos;
    }
    return session_.transcript().find(job_line, from) + job_line.size();
  }

  pid_t job() const { return job_; }

  void expect_mode_as_at_start(const char* when) {
    EXPECT_TRUE(same_mode(session_.mode(), session_.initial_mode()))
        << when << "\nnow:    " << describe_mode(session_.mode())
        << "\nbefore: " << describe_mode(session_.initial_mode());
  }

 private:
  PtySession session_;
  pid_t job_ = -1;
};

// Stopped during the key wait (kill -TSTP; Ctrl-Z itself is a key there):
// the shell gets the mode back, so its prompt echoes and Enter works; after
// `fg` the key wait takes its mode again and a key ends it.
TEST(JobControl, StopGivesTheModeBackAndFgTakesItAgain) {
  Shell shell;
  shell.start_and_reach_key_wait();
  shell.stop_job(SIGTSTP);
  shell.expect_mode_as_at_start("while the run is stopped");
  ASSERT_TRUE(shell.run("echo typed", "typed\r\n")) << "the shell's line did not work";

  ASSERT_NE(shell.fg(), std::string::npos);
  shell.session().watch(100ms);
  ASSERT_TRUE(shell.session().running());
  shell.session().send("x");
  ASSERT_TRUE(shell.run("echo status $?", "status 0"));
  shell.expect_mode_as_at_start("after the run");
}

// SIGSTOP cannot be caught, so the mode stays the key wait's while stopped;
// a shell that repairs the mode then (bash does) puts its own in. After `fg`
// the key wait takes its mode again: the key needs no Enter and is not
// echoed.
TEST(JobControl, FgAfterAnUncatchableStopTakesTheModeAgain) {
  Shell shell;
  shell.start_and_reach_key_wait();
  shell.stop_job(SIGSTOP);
  shell.session().set_mode(shell.session().initial_mode());
  const std::size_t from = shell.fg();
  ASSERT_NE(from, std::string::npos);
  shell.session().send("x");
  ASSERT_TRUE(shell.run("echo status $?", "status 0"));
  EXPECT_EQ(shell.since(from).find('x'), std::string::npos) << "the key was echoed: " << visible(shell.since(from));
  shell.expect_mode_as_at_start("after the run");
}

// A stopped run killed the way job control kills it (SIGTERM, then SIGCONT
// so that it can act on it; bash's kill %1): it ends at once by SIGTERM,
// without stopping again on the way ("Stopped (tty output)") and with the
// mode given back, even after SIGSTOP left the key wait's mode in place.
class KilledWhileStopped : public ::testing::TestWithParam<int> {};

TEST_P(KilledWhileStopped, EndsAtOnceWithTheModeGivenBack) {
  Shell shell;
  shell.start_and_reach_key_wait();
  shell.stop_job(GetParam());
  ASSERT_EQ(::kill(-shell.job(), SIGTERM), 0);
  ASSERT_EQ(::kill(-shell.job(), SIGCONT), 0);
  shell.session().watch(300ms);
  // dash reports the end at the next command.
  const std::size_t from = shell.mark();
  ASSERT_TRUE(shell.run("jobs; echo listed", "listed")) << visible(shell.since(from));
  EXPECT_NE(shell.since(from).find("Terminated"), std::string::npos) << visible(shell.since(from));
  EXPECT_EQ(shell.since(from).find("Stopped"), std::string::npos) << visible(shell.since(from));
  shell.expect_mode_as_at_start("after the kill");
}

INSTANTIATE_TEST_SUITE_P(Stops, KilledWhileStopped, ::testing::Values(SIGTSTP, SIGSTOP),
                         [](const auto& case_info) { return std::string(sigabbrev_np(case_info.param)); });

// Started in the background (tempconv &): the shell's screen stays as it
// is and the run stops before it clears it; `fg` clears it and the prompt
// shows, ready for the number.
TEST(JobControl, StartedInTheBackgroundClearsOnlyOnceInTheForeground) {
  Shell shell;
  ASSERT_TRUE(shell.run(std::string(program_path()) + " &"));
  ASSERT_TRUE(shell.listed_as_stopped()) << visible(shell.session().transcript());
  EXPECT_EQ(shell.session().transcript().find(kClear), std::string::npos) << "the shell's screen was wiped";
  EXPECT_EQ(shell.session().transcript().find(kFirstPrompt), std::string::npos);

  const std::size_t before_fg = shell.mark();
  shell.session().send("fg\n");
  ASSERT_TRUE(shell.session().wait_for_output_from(before_fg, kClear + kFirstPrompt, 5s))
      << visible(shell.since(before_fg));
  shell.session().send("100\r1\r");
  ASSERT_TRUE(shell.session().wait_for_mode(in_key_wait, 5s));
  shell.session().send("x");
  ASSERT_TRUE(shell.run("echo status $?", "status 0"));
  shell.expect_mode_as_at_start("after the run");
}

// Bracketed paste follows the key wait's mode across a stop: off while the
// run is stopped, so that a paste at the shell's prompt is the shell's, and
// on again after `fg`. A paste of several lines then is one key: the run
// ends normally and the shell runs none of it.
TEST(JobControl, PasteAfterAStopIsOneKeyAndTheShellRunsNothing) {
  Shell shell;
  shell.start_and_reach_key_wait();
  ASSERT_TRUE(shell.session().wait_for_output(kPasteOn, 5s)) << visible(shell.session().transcript());
  const std::size_t before_stop = shell.mark();
  shell.stop_job(SIGTSTP);
  const std::string stop = shell.since(before_stop);
  ASSERT_NE(stop.find(kPasteOff), std::string::npos) << visible(stop);
  EXPECT_LT(stop.find(kPasteOff), stop.find("Stopped")) << visible(stop);

  const std::size_t from = shell.fg();
  ASSERT_NE(from, std::string::npos);
  ASSERT_TRUE(shell.session().wait_for_output_from(from, kPasteOn, 5s)) << visible(shell.since(from));
  shell.session().send(kPasteStart + "echo PASTED-ONE\recho PASTED-TWO\r" + kPasteEnd);
  ASSERT_TRUE(shell.run("echo status $?", "status 0")) << visible(shell.since(from));
  EXPECT_EQ(shell.since(from).find("PASTED"), std::string::npos) << visible(shell.since(from));
  const std::string after_key = shell.since(from);
  EXPECT_NE(after_key.find(kPasteOff), std::string::npos) << visible(after_key);
  shell.expect_mode_as_at_start("after the run");
}

// In the background with its output in a file and its input from a pipe,
// the run has no business with the screen: it neither clears it nor stops
// for it, and ends by itself with the dialogue in the file.
TEST(JobControl, InTheBackgroundWithOutputElsewhereTheScreenIsLeftAlone) {
  Shell shell;
  const std::string out = tempconv::testing::temp_path("background-output.txt");
  const std::size_t from = shell.mark();
  ASSERT_TRUE(
      shell.run("echo 100 1 | " + std::string(program_path()) + " > " + out + " & wait $!; echo status $?", "status 0"))
      << visible(shell.since(from));
  EXPECT_EQ(shell.since(from).find("Stopped"), std::string::npos) << visible(shell.since(from));
  EXPECT_EQ(shell.session().transcript().find(kClear), std::string::npos) << "the shell's screen was wiped";
  EXPECT_EQ(visible(tempconv::testing::read_file(out)), visible(kPrompts + "Faranheit=212"));
  shell.expect_mode_as_at_start("after the run");
}

// Started in the background with SIGTTOU ignored, its output on the
// terminal: the terminal does not stop it before the clear, and it is still
// in the background, so the screen is not cleared under the shell. The run
// stops at its first read, and after `fg` goes on as usual.
TEST(JobControl, InTheBackgroundWithStopsOnOutputIgnoredTheScreenIsNotCleared) {
  Shell shell;
  ASSERT_TRUE(shell.run("(trap '' TTOU; exec " + std::string(program_path()) + ") &"));
  ASSERT_TRUE(shell.listed_as_stopped()) << visible(shell.session().transcript());
  EXPECT_EQ(shell.session().transcript().find(kClear), std::string::npos) << "the shell's screen was wiped";

  const std::size_t before_fg = shell.mark();
  shell.session().send("fg\n");
  ASSERT_TRUE(shell.session().wait_for_output_from(before_fg, "fg\r\n", 5s));
  shell.session().send("100\r1\r");
  ASSERT_TRUE(shell.session().wait_for_mode(in_key_wait, 5s)) << visible(shell.since(before_fg));
  shell.session().send("x");
  ASSERT_TRUE(shell.run("echo status $?", "status 0"));
  EXPECT_EQ(shell.session().transcript().find(kClear), std::string::npos) << visible(shell.since(before_fg));
  shell.expect_mode_as_at_start("after the run");
}

// ---- standard handles and a non-blocking terminal ---------------------------

// tempconv >&-, tempconv 2>&- and tempconv >&- 2>&-: a closed handle
// stays closed. The prompts and the result (or the overflow report) are
// lost, not shown on the terminal through the descriptor the clear uses;
// the status says output was lost (2) or overflow (3). With both closed,
// open() would give the terminal handle 1 and a copy of it above 1 would
// be handle 2, where the overflow report would then appear; above 2 it is
// lost like the prompts.
struct ClosedCase {
  const char* name;
  std::vector<int> closed;
  std::string shown_first;  // waited for before typing
  std::string typed;
  bool key_wait;  // reaches the key wait, where "x" ends it
  int status;
  std::string transcript;
};

void PrintTo(const ClosedCase& c, std::ostream* out) { *out << c.name; }

class ClosedHandles : public ::testing::TestWithParam<ClosedCase> {};

TEST_P(ClosedHandles, AreNotTheTerminal) {
  const ClosedCase& c = GetParam();
  PtyOptions options;
  options.closed_handles = c.closed;
  PtySession session(options);
  ASSERT_TRUE(session.wait_for_output(c.shown_first));
  session.send(c.typed);
  if (c.key_wait) {
    ASSERT_TRUE(session.wait_for_mode(in_key_wait));
    session.send("x");
  }
  const auto end = session.finish();
  EXPECT_EQ(end.status, c.status);
  EXPECT_EQ(visible(session.transcript()), visible(c.transcript));
}

INSTANTIATE_TEST_SUITE_P(
    StandardHandles, ClosedHandles,
    ::testing::Values(
        ClosedCase{"output", {1}, kClear, "100\r1\r", true, 2, kClear + "100\r\n1\r\n" + kPasteOn + kPasteOff},
        ClosedCase{
            "error", {2}, kFirstPrompt, "1e38\r1\r", false, 3, kClear + kFirstPrompt + "1e38\r\n1\r\n" + kSecondPrompt},
        ClosedCase{"output_and_error", {1, 2}, kClear, "1e38\r1\r", false, 3, kClear + "1e38\r\n1\r\n"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// A terminal left non-blocking by a parent: each read waits for its line
// and the key wait for its key, as on any terminal.
TEST(StandardHandles, NonBlockingTerminalStillWaits) {
  PtyOptions options;
  options.nonblocking = true;
  PtySession session(options);
  ASSERT_TRUE(session.wait_for_output(kFirstPrompt));
  session.watch(200ms);
  ASSERT_TRUE(session.running()) << visible(session.transcript());
  session.send("100\r");
  ASSERT_TRUE(session.wait_for_output(kSecondPrompt));
  session.send("1\r");
  ASSERT_TRUE(session.wait_for_output("Faranheit=212"));
  session.watch(200ms);
  ASSERT_TRUE(session.running()) << "the key wait ended without a key";
  session.send("x");
  EXPECT_EQ(session.finish().status, 0);
}

// A pipe left non-blocking whose data comes late: the reads wait for it.
TEST(StandardHandles, NonBlockingPipeWithLateInput) {
  Pipe input;
  ASSERT_EQ(::fcntl(input.read_end, F_SETFL, O_NONBLOCK), 0);
  ChildOptions options;
  options.handles[0] = Handle::descriptor(input.read_end);
  ChildProcess child(options);
  input.close_read();
  std::this_thread::sleep_for(300ms);
  // A run that gave up already has left no reader: EPIPE, not this test's death.
  ::signal(SIGPIPE, SIG_IGN);
  const std::string typed = "100\n1\n";
  EXPECT_EQ(::write(input.write_end, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  input.close_write();
  const auto outcome = child.finish();
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, kPrompts + "Faranheit=212");
}

}  // namespace
