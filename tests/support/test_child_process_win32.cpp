// The helper that starts children, on Windows: each kind of handle, the
// environment, the command line, the timeout, the exit statuses, and an
// executable that cannot run. The child is a probe that reports what it was
// started with (support/child_probe_win32.cpp).
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/child_process.hpp"
#include "support/pipe.hpp"
#include "support/platform.hpp"
#include "support/run_program.hpp"

namespace {

using namespace tempconv::testing;

// Runs the helper against a real child and compares what comes back: captured output, error text,
// status, signal and timeout flag. Each test builds options with the probe's path and a list of
// commands, which the probe carries out in order, then adjusts handles, environment or timeout
// before run_child. Data sent past the capture, to a file or to a pipe, is checked after the runs.
ChildOptions probe(std::vector<std::string> arguments) {
  ChildOptions options;
  options.executable = TEMPCONV_CHILD_PROBE;
  options.arguments = std::move(arguments);
  return options;
}

TEST(ChildProcessWin32, EachKindOfHandle) {
  const std::string in_path = temp_path("probe-in");
  const std::string out_path = temp_path("probe-out");
  std::ofstream(in_path, std::ios::binary) << "from a file\r\n";
  Pipe given;

  struct Case {
    const char* name;
    ChildOptions options;
    std::string out;
    std::string err;
  };
  Case cases[] = {
      {"fed and captured, bytes as they are", probe({"copy", "err", "e\n"}), "fed\r\nbytes\x1a\n", "e\n"},
      {"file on 0", probe({"copy"}), "from a file\r\n", ""},
      {"file on 1", probe({"err", "e"}), "", "e"},
      {"closed 0 and 1", probe({"handles"}), "", "--+"},
      {"descriptor on 1", probe({"copy"}), "", ""},
  };
  // In text mode the Windows C runtime turns \r\n into \n and takes \x1a as the end of input, so
  // these bytes come back unchanged only if no side translates them.
  cases[0].options.handles[0] = Handle::fed("fed\r\nbytes\x1a\n");
  cases[1].options.handles[0] = Handle::file(in_path);
  cases[2].options.handles[1] = Handle::file(out_path);
  cases[2].options.handles[0] = Handle::file(in_path);
  // Replaces the arguments from the table: the copied input goes to the file on handle 1, so only
  // "e" is captured.
  cases[2].options.arguments = {"copy", "err", "e"};
  cases[3].options.handles[0] = Handle::closed();
  cases[3].options.handles[1] = Handle::closed();
  cases[4].options.handles[0] = Handle::fed("through the pipe");
  // The child's output goes into the test's own pipe, so the captured output stays empty.
  cases[4].options.handles[1] = Handle::descriptor(given.write_end);

  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = run_child(c.options);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, c.err);
  }
  EXPECT_EQ(read_file(out_path), "from a file\r\n");

  // With no writer left, a read of an empty pipe ends instead of waiting forever.
  given.close_write();
  char buffer[64] = {};
  EXPECT_EQ(read_from(given.read_end, buffer, sizeof buffer), 16);
  EXPECT_STREQ(buffer, "through the pipe");
}

TEST(ChildProcessWin32, EnvironmentAddedReplacedAndRemoved) {
  ::_putenv("TEMPCONV_CHILD_KEPT=kept");
  ::_putenv("TEMPCONV_CHILD_GONE=gone");
  ChildOptions options =
      probe({"env", "TEMPCONV_CHILD_KEPT", "env", "TEMPCONV_CHILD_GONE", "env", "TEMPCONV_CHILD_SET"});
  // The same name twice: the later entry wins, hence "last" at the end of the output.
  options.set_env = {"TEMPCONV_CHILD_SET=first", "TEMPCONV_CHILD_SET=last"};
  options.unset_env = {"tempconv_child_gone"};  // names are compared without case on Windows
  EXPECT_EQ(run_child(options).out, "keptunsetlast");
  ::_putenv("TEMPCONV_CHILD_KEPT=");
  ::_putenv("TEMPCONV_CHILD_GONE=");
}

TEST(ChildProcessWin32, ArgumentsWithBlanksQuotesAndBackslashesArriveWhole) {
  // The final backslash is the hard case: placed before a closing quote on a Windows command line,
  // it would escape that quote unless doubled.
  const std::string awkward = "a \"quoted\" word\\ and a trailing backslash\\";
  EXPECT_EQ(run_child(probe({"err", awkward})).err, awkward);
  EXPECT_EQ(run_child(probe({"err", ""})).err, "");
}

TEST(ChildProcessWin32, StatusesAndTheTimeout) {
  EXPECT_EQ(run_child(probe({"exit", "3"})).status, 3);
  EXPECT_EQ(run_child(probe({"exit", "255"})).status, 255);

  ChildOptions waiting = probe({"wait"});
  waiting.timeout = std::chrono::milliseconds(200);
  const Outcome outcome = run_child(waiting);
  EXPECT_TRUE(outcome.timed_out);
  // Windows has no signals, so a timed-out child is reported as if killed by SIGKILL, with -1 for
  // the missing exit status.
  EXPECT_EQ(outcome.signal, 9);
  EXPECT_EQ(outcome.status, -1);
}

TEST(ChildProcessWin32, AnExecutableThatCannotRunEndsWith127) {
  ChildOptions options;
  options.executable = "Z:\\nonexistent\\tempconv.exe";
  // A failed start comes back as a status, not as an exception, unlike the refused options below.
  EXPECT_EQ(run_child(options).status, 127);
}

TEST(ChildProcessWin32, WhatWindowsCannotDoIsRefused) {
  ChildOptions body;
  // Running a function in the child needs fork(), which Windows lacks.
  body.body = [] { return 0; };
  EXPECT_THROW(run_child(body), std::invalid_argument);
  ChildOptions terminal = probe({});
  terminal.session = Session::own_on_terminal;
  EXPECT_THROW(run_child(terminal), std::invalid_argument);
}

}  // namespace
