// Running the built tempconv as a user would: with bytes on standard input
// through a pipe, output captured from pipes or files, and the exit status.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace tempconv::testing {

inline const char* program_path() { return TEMPCONV_BINARY; }

struct Outcome {
  std::string out;  // everything written to standard output
  std::string err;  // everything written to standard error
  int status = -1;  // exit status, or -1 when it ended by a signal
  int signal = 0;   // the signal that ended it, if any
};

struct RunOptions {
  std::string input;                       // written to a pipe on handle 0, then closed
  std::optional<std::string> stdin_file;   // instead: this path opened on handle 0
  std::optional<std::string> stdout_file;  // instead of a pipe: this path opened on handle 1
  bool close_stdout = false;               // handle 1 closed
  bool close_stdin = false;                // handle 0 closed
  bool stdout_reader_gone = false;         // handle 1 a pipe whose reader has closed
  std::vector<std::string> extra_env;      // NAME=value added to the environment
  int timeout_seconds = 60;                // killed after this long (status -1, signal SIGKILL)
};

// Runs the program to its end. The program never gets a controlling
// terminal (it runs in a new session), so the console routines see none.
Outcome run_program(const RunOptions& options);
Outcome run_program(const std::string& input);

// Reads a whole file.
std::string read_file(const std::string& path);

// A fresh path in a private temporary folder under $TMPDIR (or /tmp),
// removed at the test program's normal end.
std::string temp_path(const std::string& name);

}  // namespace tempconv::testing
