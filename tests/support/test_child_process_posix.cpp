// The helper that starts children for the end-to-end tests, on its own:
// each kind of handle, the environment, the session, the signals a child
// starts with, the timeout and a body in place of an executable. Children
// are small shell commands, so that what they see is printed back.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/child_process.hpp"
#include "support/pipe.hpp"
#include "support/run_program.hpp"

namespace {

using namespace tempconv::testing;

ChildOptions shell(const std::string& command) {
  ChildOptions options;
  options.executable = "/bin/sh";
  options.arguments = {"-c", command};
  return options;
}

TEST(ChildProcess, EachKindOfHandle) {
  const std::string in_path = temp_path("child-in");
  const std::string out_path = temp_path("child-out");
  std::ofstream(in_path) << "from a file";
  Pipe given;

  struct Case {
    const char* name;
    ChildOptions options;
    std::string out;
    std::string err;
  };
  Case cases[] = {
      {"fed and captured", shell("cat; echo e >&2"), "", "e\n"},
      {"file on 0", shell("cat"), "from a file", ""},
      {"file on 1", shell("echo to a file"), "", ""},
      {"closed", shell("[ -e /proc/$$/fd/1 ] || echo closed >&2"), "", "closed\n"},
      {"descriptor", shell("echo through the pipe"), "", ""},
      {"two handles swapped", shell("echo one; echo two >&2"), "two\n", "one\n"},
  };
  cases[0].options.handles[0] = Handle::fed("fed bytes");
  cases[0].out = "fed bytes";
  cases[1].options.handles[0] = Handle::file(in_path);
  cases[2].options.handles[1] = Handle::file(out_path);
  cases[3].options.handles[1] = Handle::closed();
  cases[4].options.handles[1] = Handle::descriptor(given.write_end);
  // A child whose handles 1 and 2 are captured starts one with the two
  // swapped: every source has to be taken before any handle is set.
  cases[5].options.body = [] {
    ChildOptions swapped = shell("echo one; echo two >&2");
    swapped.handles = {Handle::fed(""), Handle::descriptor(STDERR_FILENO), Handle::descriptor(STDOUT_FILENO)};
    return run_child(swapped).status;
  };

  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = run_child(c.options);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, c.err);
  }
  EXPECT_EQ(read_file(out_path), "to a file\n");

  given.close_write();
  char buffer[64] = {};
  EXPECT_EQ(::read(given.read_end, buffer, sizeof buffer), 17);
  EXPECT_STREQ(buffer, "through the pipe\n");
}

TEST(ChildProcess, EnvironmentAddedReplacedAndRemoved) {
  ::setenv("TEMPCONV_CHILD_KEPT", "kept", 1);
  ::setenv("TEMPCONV_CHILD_GONE", "gone", 1);
  ChildOptions options = shell(R"(echo "$TEMPCONV_CHILD_KEPT ${TEMPCONV_CHILD_GONE-unset} $TEMPCONV_CHILD_SET")");
  options.set_env = {"TEMPCONV_CHILD_SET=first", "TEMPCONV_CHILD_SET=last"};
  options.unset_env = {"TEMPCONV_CHILD_GONE"};
  EXPECT_EQ(run_child(options).out, "kept unset last\n");
  ::unsetenv("TEMPCONV_CHILD_KEPT");
  ::unsetenv("TEMPCONV_CHILD_GONE");
}

// The child's own process id, its group and its session, from /proc.
struct Ids {
  long pid = 0;
  long group = 0;
  long session = 0;
};

Ids ids_of_child(Session session) {
  ChildOptions options = shell("cat /proc/$$/stat");
  options.session = session;
  const std::string stat = run_child(options).out;
  // After the name in parentheses: state, parent, group, session.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  Ids ids;
  std::string state;
  long parent = 0;
  fields >> state >> parent >> ids.group >> ids.session;
  ids.pid = std::stol(stat);
  return ids;
}

TEST(ChildProcess, SessionAndProcessGroup) {
  const Ids own = ids_of_child(Session::own);
  EXPECT_EQ(own.session, own.pid);
  EXPECT_EQ(own.group, own.pid);

  const Ids group = ids_of_child(Session::own_group);
  EXPECT_EQ(group.group, group.pid);
  EXPECT_EQ(group.session, ::getsid(0));

  const Ids inherited = ids_of_child(Session::inherited);
  EXPECT_EQ(inherited.group, ::getpgrp());
  EXPECT_EQ(inherited.session, ::getsid(0));
}

// Whatever the test process ignores or blocks, the child starts with only
// the signals it is given ignored and none blocked.
TEST(ChildProcess, SignalsStartAtTheirDefaultsExceptTheIgnoredOnes) {
  struct sigaction ignore {};
  struct sigaction before {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &before);
  sigset_t blocked;
  sigset_t mask_before;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGTERM);
  ::sigprocmask(SIG_BLOCK, &blocked, &mask_before);

  ChildOptions options = shell("exec grep -E '^Sig(Blk|Ign)' /proc/self/status");
  options.ignored_signals = {SIGHUP};
  const Outcome outcome = run_child(options);

  ::sigprocmask(SIG_SETMASK, &mask_before, nullptr);
  ::sigaction(SIGPIPE, &before, nullptr);
  EXPECT_EQ(outcome.out, "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000001\n");
}

TEST(ChildProcess, KilledAtItsTimeout) {
  ChildOptions options = shell("exec sleep 30");
  options.timeout = std::chrono::milliseconds(200);
  const Outcome outcome = run_child(options);
  EXPECT_TRUE(outcome.timed_out);
  EXPECT_EQ(outcome.signal, SIGKILL);
  EXPECT_EQ(outcome.status, -1);
}

TEST(ChildProcess, BodyInsteadOfAnExecutable) {
  ChildOptions options;
  options.set_env = {"TEMPCONV_CHILD_BODY=seen"};
  options.body = [] {
    const char* value = ::getenv("TEMPCONV_CHILD_BODY");
    const std::string text = value != nullptr ? value : "unset";
    return ::write(STDOUT_FILENO, text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 7 : 99;
  };
  const Outcome outcome = run_child(options);
  EXPECT_EQ(outcome.out, "seen");
  EXPECT_EQ(outcome.status, 7);
}

TEST(ChildProcess, AnExecutableThatCannotRunEndsWith127) {
  ChildOptions options;
  options.executable = "/nonexistent/tempconv";
  EXPECT_EQ(run_child(options).status, 127);
}

}  // namespace
