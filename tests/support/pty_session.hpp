// A child process in a real pseudo-terminal, driven as a person would drive
// it from the keyboard.
//
// The child (started by ChildProcess) gets a session of its own with the
// terminal's slave side as its controlling terminal and as handles 0, 1
// and 2 (handle 1 may go to a file instead). The test types
// through the master side and reads everything the terminal shows there,
// the child's output and the terminal's echo alike, and it looks at the
// terminal's mode and pending input through its own handle on the slave.
// Every wait has a deadline; a child still running at the end is killed.
//
//   PtySession session;                    // the built tempconv
//   ASSERT_TRUE(session.wait_for_output("Enter the temperature="));
//   session.send("100\r1\r");
//   ASSERT_TRUE(session.wait_for_mode(in_key_wait));
//   session.send("x");
//   const PtyEnd end = session.finish();   // end.status == 0
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/child_process.hpp"

namespace tempconv::testing {

struct PtyOptions {
  std::string executable = program_path();  // what runs, unless the session is given a body
  std::optional<std::string> stdout_file;   // handle 1 opened on this file (created, truncated)
  std::vector<std::string> extra_env;  // NAME=value set in the child, NAME alone unset (TERM is xterm unless set here)
  std::vector<int> ignored_signals;    // set to SIG_IGN in the child before the body runs
  std::vector<int> closed_handles;     // of 0, 1 and 2: closed in the child instead of the terminal
  bool nonblocking = false;            // O_NONBLOCK set on the terminal, as a careless parent leaves it
};

using PtyEnd = ProcessEnd;

// The terminal's size; 24 rows of 80 columns, as a new terminal window.
inline constexpr unsigned short kPtyRows = 24;
inline constexpr unsigned short kPtyColumns = 80;

class PtySession {
 public:
  using Body = std::function<int()>;

  // Starts the executable of `options` in a child on a new terminal. The
  // terminal starts in the usual line mode with echo, plus marks of its own
  // (IXANY, Erase on Ctrl-H), so a mode put back from anything but the saved
  // one shows.
  explicit PtySession(const PtyOptions& options = {});
  // The same with `body` run in the child; its result is the exit status.
  explicit PtySession(Body body, const PtyOptions& options = {});
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Types `bytes` on the keyboard.
  void send(std::string_view bytes);
  // Reads what the terminal shows until `text` has appeared in it (from
  // the transcript's offset `from` on).
  bool wait_for_output(std::string_view text, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  bool wait_for_output_from(std::size_t from, std::string_view text,
                            std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Reads what the terminal shows until its mode satisfies `test`.
  bool wait_for_mode(const std::function<bool(const termios&)>& test,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Reads what the terminal shows for this long.
  void watch(std::chrono::milliseconds how_long);
  // The child has not ended yet.
  bool running();
  void send_signal(int signal_number);
  // Reads what the terminal shows until the child has stopped (the child
  // itself: a shell's jobs the shell reports).
  bool wait_until_stopped(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // The terminal's foreground process group: under a job-control shell,
  // the job that is running in the foreground.
  pid_t foreground_group() const;
  // Waits for the child's end (killing it after the timeout) and reads the
  // rest of what it showed.
  PtyEnd finish(std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // Everything the terminal has shown so far.
  const std::string& transcript() const { return transcript_; }
  // The terminal's mode now, and the one it started in; setting it, as a
  // shell that repairs the mode behind a stopped job does.
  termios mode() const;
  void set_mode(const termios& mode);
  const termios& initial_mode() const { return initial_mode_; }
  // Bytes typed that nobody has read yet.
  int pending_input() const;

 private:
  bool pump(std::chrono::milliseconds wait);

  int master_ = -1;
  int slave_ = -1;
  std::optional<ChildProcess> child_;
  std::string transcript_;
  termios initial_mode_{};
};

// A body that runs Debian's dash as an interactive shell with job control,
// a shell that does not repair the terminal's mode behind a job it stopped
// (bash does, so it would hide a run that leaves a changed mode behind).
// Its prompt is kShellPrompt.
inline constexpr std::string_view kShellPrompt = "dash$ ";
PtySession::Body shell_body();

// Terminal modes: equal in every field a program can set.
bool same_mode(const termios& a, const termios& b);
// Whether `mode` is the key wait's: no line editing, no echo.
inline bool in_key_wait(const termios& mode) { return (mode.c_lflag & (ICANON | ECHO)) == 0; }
std::string describe_mode(const termios& mode);

// Bytes with control characters spelled out, for failure messages.
std::string visible(std::string_view bytes);

}  // namespace tempconv::testing
