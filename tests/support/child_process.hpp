// Starting a child process with chosen standard handles, environment and
// session, the way a shell, a terminal or a service manager would start the
// program: every test that runs the built tempconv (or another executable,
// or a function in a child of its own) goes through here.
//
// This header is the same on every system; child_process_posix.cpp is the
// implementation for POSIX systems (fork and exec), and one for another
// system sits beside it, chosen by the build.
//
//   ChildOptions options;                               // the built program,
//   options.handles[0] = Handle::fed("37\n1\n");         // input from a pipe,
//   options.handles[1] = Handle::file(temp_path("out")); // output to a file,
//   options.set_env = {"TERM=dumb"};                     // and handle 2 captured
//   const Outcome outcome = run_child(options);
//   // outcome.status == 0, outcome.err == "", the file holds the dialogue
//
// Every field has a default that most tests keep: handle 0 a pipe fed with
// nothing, handles 1 and 2 captured, the test's environment, a session of
// the child's own without a controlling terminal, one minute to run.
#pragma once

#include <array>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tempconv::testing {

// The path tests start the program by: the one this build made, or another
// build of the same program named by TEMPCONV_TEST_PROGRAM in the
// environment, which this suite then tests (the musl and node builds have no
// suite of their own that runs their program).
inline const char* program_path() {
  const char* stand_in = std::getenv("TEMPCONV_TEST_PROGRAM");
  return stand_in != nullptr && *stand_in != '\0' ? stand_in : TEMPCONV_BINARY;
}

// What one of the child's handles 0, 1 and 2 is.
struct Handle {
  enum class Kind {
    inherited,   // the test's own handle of that number
    closed,      // no handle of that number at all
    fed,         // a pipe the child reads: `bytes` are written to it, then it is closed
    captured,    // a pipe the child writes: what arrives is Outcome::out or Outcome::err
    file,        // `path` opened: for reading on handle 0, else for writing (created, emptied)
    descriptor,  // a copy of the test's descriptor `fd`, which stays the test's to close
  };

  Kind kind = Kind::inherited;
  std::string bytes;
  std::string path;
  int fd = -1;

  static Handle inherited() { return {}; }
  static Handle closed() { return {Kind::closed, {}, {}, -1}; }
  static Handle fed(std::string bytes) { return {Kind::fed, std::move(bytes), {}, -1}; }
  static Handle captured() { return {Kind::captured, {}, {}, -1}; }
  static Handle file(std::string path) { return {Kind::file, {}, std::move(path), -1}; }
  static Handle descriptor(int fd) { return {Kind::descriptor, {}, {}, fd}; }
};

// Where the child stands among sessions and process groups.
enum class Session {
  own,              // a new session without a controlling terminal, as a daemon or CI job
  own_on_terminal,  // a new session whose controlling terminal is the terminal on handle 0
  own_group,        // a new process group in the test's session, as a shell job
  inherited,        // the test's own session and process group
};

struct ChildOptions {
  std::string executable = program_path();
  std::vector<std::string> arguments;  // argv[1] on; argv[0] is the executable
  // Instead of an executable, where the system can fork: this function runs
  // in the child, and its result is the child's exit status.
  std::function<int()> body;

  std::array<Handle, 3> handles = {Handle::fed(""), Handle::captured(), Handle::captured()};
  std::vector<std::string> set_env;    // NAME=value, replacing the test's own NAME; a later one wins
  std::vector<std::string> unset_env;  // NAME, removed
  Session session = Session::own;
  // Signals the child starts with ignored, as under nohup. Every other
  // signal starts at its default action and unblocked, whatever the test
  // process has set for itself.
  std::vector<int> ignored_signals;
  // The largest file the child may write, in bytes (RLIMIT_FSIZE): a write
  // past it fails with EFBIG once SIGXFSZ is ignored. Unlimited when empty.
  std::optional<long> file_size_limit;
  // From the start until finish() kills the child.
  std::chrono::milliseconds timeout = std::chrono::seconds(60);
};

// How a child ended.
struct ProcessEnd {
  int status = -1;         // exit status, or -1 when it ended by a signal
  int signal = 0;          // the signal that ended it, if any
  bool timed_out = false;  // it was killed at the end of its time
};

struct Outcome : ProcessEnd {
  std::string out;  // what arrived on a captured handle 1
  std::string err;  // what arrived on a captured handle 2
};

// One child. It starts with the object (std::runtime_error when it cannot:
// a file that does not open, no pipe, no process); one still running when
// the object goes is killed and waited for.
class ChildProcess {
 public:
  explicit ChildProcess(const ChildOptions& options);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Writes what is fed and reads what is captured until the child has let go
  // of every pipe, then waits for its end; at the timeout it is killed.
  Outcome finish();
  // It has not ended yet (once it has, end() tells how).
  bool running();
  // It has stopped (by a signal) since it started or was last continued.
  // False once it has ended, which end() then tells.
  bool stopped();
  const ProcessEnd& end() const;
  void send_signal(int signal_number);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Starts a child and finishes it.
Outcome run_child(const ChildOptions& options);

}  // namespace tempconv::testing
