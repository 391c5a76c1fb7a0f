// Failing devices: standard input that is closed, a directory or fails to
// read; standard output and standard error that are closed, full, or pipes
// whose reader has gone, from the start or in the middle of the run. The
// program ends as it would otherwise (status 0 when both numbers were read,
// 1 when a read failed, 3 with the report), reports nothing about the
// devices and never dies by a signal. Below the process, the same faults and
// interrupted calls are injected through the system-call seam.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <string>

#include "fpu/fp_environment.hpp"
#include "streams/streams.hpp"
#include "support/dialogue_texts.hpp"
#include "support/fake_io.hpp"
#include "support/program_settings.hpp"
#include "support/run_program.hpp"

namespace {

using tempconv::testing::FakeIo;
using tempconv::testing::kFirstPrompt;
using tempconv::testing::kOverflowReport;
using tempconv::testing::kPrompts;
using tempconv::testing::Outcome;
using tempconv::testing::program_path;
using tempconv::testing::run_program;
using tempconv::testing::RunOptions;
using tempconv::testing::temp_path;

// ---- the built program ----------------------------------------------------

struct InputDeviceCase {
  const char* name;
  RunOptions options;
};

RunOptions closed_stdin() {
  RunOptions o;
  o.close_stdin = true;
  return o;
}

RunOptions directory_stdin() {
  RunOptions o;
  o.stdin_file = "/";
  return o;
}

TEST(FailingDevices, StandardInputThatCannotBeReadFailsTheFirstRead) {
  InputDeviceCase cases[] = {
      {"standard input closed", closed_stdin()},
      {"standard input a directory", directory_stdin()},
  };
  for (InputDeviceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = run_program(c.options);
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, kPrompts) << "both prompts, no result";
    EXPECT_EQ(outcome.err, "");

    c.options.close_stdout = true;  // and nowhere to write either
    const Outcome silent = run_program(c.options);
    EXPECT_EQ(silent.signal, 0);
    EXPECT_EQ(silent.status, 1);
    EXPECT_EQ(silent.err, "");
  }
}

// The devices of one run, set up by hand where run_program has no option:
// each of handles 0, 1 and 2 is the given descriptor, or closed for -1.
struct Ends {
  int status = -1;
  int signal = 0;
};

Ends run_with(int in, int out, int err) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    ::signal(SIGPIPE, SIG_DFL);
    const int fds[3] = {in, out, err};
    for (int k = 0; k < 3; ++k) {
      if (fds[k] < 0) {
        ::close(k);
      } else if (fds[k] != k) {
        ::dup2(fds[k], k);
      }
    }
    char* argv[] = {const_cast<char*>(program_path()), nullptr};
    ::execv(program_path(), argv);
    _exit(127);
  }
  Ends ends;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) ends.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) ends.signal = WTERMSIG(status);
  return ends;
}

int open_input(const std::string& text) {
  const std::string path = temp_path("input");
  std::ofstream(path, std::ios::binary) << text;
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

// A pipe whose read end is already closed: every write fails with EPIPE.
int pipe_without_reader() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
  ::close(fds[0]);
  return fds[1];
}

class FailingStandardError : public ::testing::Test {
 protected:
  void SetUp() override { ::signal(SIGPIPE, SIG_IGN); }
};

TEST_F(FailingStandardError, TheReportStillEndsTheRunWithStatusThree) {
  struct Case {
    const char* name;
    int err;
  };
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  const int gone = pipe_without_reader();
  ASSERT_GE(full, 0);
  ASSERT_GE(gone, 0);
  const Case cases[] = {{"standard error closed", -1}, {"standard error full", full}, {"standard error gone", gone}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int in = open_input("1e38\n1\n");
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const Ends ends = run_with(in, null, c.err);
    ::close(in);
    ::close(null);
    EXPECT_EQ(ends.signal, 0) << "no death by SIGPIPE";
    EXPECT_EQ(ends.status, 3);
  }
  ::close(full);
  ::close(gone);
}

TEST_F(FailingStandardError, ANormalRunNeverWritesToIt) {
  // Standard error is a pipe whose reader has gone: a single byte written
  // there would be the death by SIGPIPE that the program must not suffer,
  // or a failure it must not report.
  const int gone = pipe_without_reader();
  const int in = open_input("37\n1\n");
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const Ends ends = run_with(in, null, gone);
  EXPECT_EQ(ends.signal, 0);
  EXPECT_EQ(ends.status, 0);
  ::close(gone);
  ::close(in);
  ::close(null);
}

TEST_F(FailingStandardError, StandardOutputWhoseReaderLeavesInTheMiddle) {
  // The reader takes the first prompt and goes; the second prompt and the
  // result then meet a broken pipe, which must not disturb the reads.
  int to_program[2];
  int from_program[2];
  int from_errors[2];
  ASSERT_EQ(::pipe2(to_program, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(from_program, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(from_errors, O_CLOEXEC), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    ::signal(SIGPIPE, SIG_DFL);
    ::dup2(to_program[0], 0);
    ::dup2(from_program[1], 1);
    ::dup2(from_errors[1], 2);
    char* argv[] = {const_cast<char*>(program_path()), nullptr};
    ::execv(program_path(), argv);
    _exit(127);
  }
  ::close(to_program[0]);
  ::close(from_program[1]);
  ::close(from_errors[1]);

  std::string first;
  char buffer[64];
  while (first.size() < kFirstPrompt.size()) {
    const ssize_t n = ::read(from_program[0], buffer, sizeof buffer);
    if (n <= 0) break;
    first.append(buffer, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(first, kFirstPrompt);
  ::close(from_program[0]);
  const std::string input = "37\n1\nk";
  EXPECT_EQ(::write(to_program[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  ::close(to_program[1]);

  std::string errors;
  for (ssize_t n; (n = ::read(from_errors[0], buffer, sizeof buffer)) > 0;)
    errors.append(buffer, static_cast<std::size_t>(n));
  ::close(from_errors[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  EXPECT_FALSE(WIFSIGNALED(status)) << "signal " << WTERMSIG(status);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "both numbers were read";
  EXPECT_EQ(errors, "");
}

TEST(FailingDevices, TheReportReachesStandardErrorWhenStandardOutputIsGone) {
  RunOptions options;
  options.input = "37\n" + std::string(4933, '9') + "\n";
  options.stdout_reader_gone = true;
  const Outcome outcome = run_program(options);
  EXPECT_EQ(outcome.signal, 0);
  EXPECT_EQ(outcome.status, 3);
  EXPECT_EQ(outcome.err, kOverflowReport);
}

// ---- the system-call seam -------------------------------------------------

class FailingDevicesAtTheSeam : public tempconv::testing::UnderProgramSettings {
 protected:
  tempconv::streams::OutputDevice device_{1, FakeIo::calls()};
  tempconv::streams::OutStream cout_{device_, nullptr, false};
  tempconv::streams::InStream cin_{0, FakeIo::calls(), &cout_};

  // The dialogue's writes and reads, in its order, with T shown as the result.
  void converse(float& T, float& a) {
    cout_ << kFirstPrompt.c_str();
    tempconv::streams::read_real(cin_, T);
    cout_ << "Choose a value 1 or 2=";
    tempconv::streams::read_real(cin_, a);
    cout_ << "Faranheit=" << T;
    cout_.flush();
  }
};

// The dialogue's reads and writes when every call is first interrupted and
// then moves a single byte: everything arrives, whole and in order.
TEST_F(FailingDevicesAtTheSeam, EveryCallInterruptedAndEveryTransferOneByte) {
  for (const char byte : std::string(" 37\n1\n")) {
    FakeIo::reads.push_back({"", EINTR});
    FakeIo::feed(std::string(1, byte));
  }
  for (int i = 0; i < 200; ++i) FakeIo::writes.push_back({i % 2 == 0 ? -1 : 1, i % 2 == 0 ? EINTR : 0});

  float T = 0.0f;
  float a = 0.0f;
  converse(T, a);

  EXPECT_EQ(T, 37.0f);
  EXPECT_EQ(a, 1.0f);
  EXPECT_FALSE(cin_.failed());
  EXPECT_FALSE(cout_.failed());
  EXPECT_EQ(FakeIo::written, kPrompts + "Faranheit=37");
}

// Standard output breaks after the first prompt (EPIPE): the stream fails
// quietly, writes nothing more, and the reads go on as before.
TEST_F(FailingDevicesAtTheSeam, AnOutputFailureDoesNotReachTheReads) {
  FakeIo::feed("37\n1\n");
  FakeIo::writes = {{-1, 0}, {-1, EPIPE}};
  float T = 0.0f;
  float a = 0.0f;
  converse(T, a);

  EXPECT_EQ(T, 37.0f);
  EXPECT_EQ(a, 1.0f);
  EXPECT_TRUE(cout_.failed());
  EXPECT_FALSE(cin_.failed());
  EXPECT_EQ(FakeIo::written, kFirstPrompt);
  EXPECT_EQ(FakeIo::write_calls, 2) << "no write is tried once the stream has failed";
}

// A read that fails (a closed handle, a directory, a device error) is the end
// of the input for that request: the read fails with the end mark, its
// target keeps its bits, and the next read does nothing at all.
TEST_F(FailingDevicesAtTheSeam, AFailingReadIsTheEndOfTheInput) {
  for (const int error : {EBADF, EISDIR, EIO}) {
    SCOPED_TRACE(error);
    FakeIo::reset();
    tempconv::streams::InStream in(0, FakeIo::calls(), &cout_);
    FakeIo::reads.push_back({"", error});
    FakeIo::feed("37\n");
    const std::uint32_t untouched = 0x7FC01234u;
    float T = std::bit_cast<float>(untouched);
    tempconv::streams::read_real(in, T);
    EXPECT_TRUE(in.failed());
    EXPECT_TRUE(in.failed_at_end());
    EXPECT_EQ(std::bit_cast<std::uint32_t>(T), untouched);
    tempconv::streams::read_real(in, T);
    EXPECT_EQ(FakeIo::read_calls, 1) << "a failed stream reads nothing more";
    EXPECT_EQ(std::bit_cast<std::uint32_t>(T), untouched);
  }
}

}  // namespace
