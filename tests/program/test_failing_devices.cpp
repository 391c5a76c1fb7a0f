// Failing devices: standard input that is closed, a directory or fails to
// read; standard output and standard error that are closed, full, or pipes
// whose reader has gone, from the start or in the middle of the run. The
// program ends with 1 when a read failed, 2 when both numbers were read but
// output was lost, 3 with the report; it reports nothing about the devices
// and never dies by a signal. Below the process, the same faults and
// interrupted calls are injected through the system-call seam.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/dialogue.hpp"
#include "fpu/fp_environment.hpp"
#include "streams/read_real.hpp"
#include "streams/streams.hpp"
#include "support/dialogue_texts.hpp"
#include "support/fake_io.hpp"
#include "support/pipe.hpp"
#include "support/platform.hpp"
#include "support/program_settings.hpp"
#include "support/run_program.hpp"

namespace {

using tempconv::testing::ChildOptions;
using tempconv::testing::ChildProcess;
using tempconv::testing::close_descriptor;
using tempconv::testing::FakeIo;
using tempconv::testing::Handle;
using tempconv::testing::kFirstPrompt;
using tempconv::testing::kOverflowReport;
using tempconv::testing::kPrompts;
using tempconv::testing::let_broken_pipes_fail;
using tempconv::testing::make_pipe;
using tempconv::testing::open_for_reading;
using tempconv::testing::open_full_device;
using tempconv::testing::open_null_device;
using tempconv::testing::Outcome;
using tempconv::testing::Pipe;
using tempconv::testing::ProcessEnd;
using tempconv::testing::read_from;
using tempconv::testing::run_child;
using tempconv::testing::temp_path;
using tempconv::testing::write_to;

// ---- the built program ----------------------------------------------------

ChildOptions with_input(Handle input) {
  ChildOptions options;
  options.handles[0] = std::move(input);
  return options;
}

TEST(FailingDevices, StandardInputThatCannotBeReadFailsTheFirstRead) {
  struct InputDeviceCase {
    const char* name;
    ChildOptions options;
  };
  InputDeviceCase cases[] = {
      {"standard input closed", with_input(Handle::closed())},
      {"standard input a directory", with_input(Handle::file("/"))},
  };
  for (InputDeviceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = run_child(c.options);
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, kPrompts) << "both prompts, no result";
    EXPECT_EQ(outcome.err, "");

    c.options.handles[1] = Handle::closed();  // and nowhere to write either
    const Outcome silent = run_child(c.options);
    EXPECT_EQ(silent.signal, 0);
    EXPECT_EQ(silent.status, 1);
    EXPECT_EQ(silent.err, "");
  }
}

// The devices of one run: each of handles 0, 1 and 2 is the given
// descriptor, or closed for -1.
ProcessEnd run_with(int in, int out, int err) {
  ChildOptions options;
  const int fds[3] = {in, out, err};
  for (std::size_t k = 0; k < 3; ++k) options.handles[k] = fds[k] < 0 ? Handle::closed() : Handle::descriptor(fds[k]);
  return run_child(options);
}

int open_input(const std::string& text) {
  const std::string path = temp_path("input");
  std::ofstream(path, std::ios::binary) << text;
  return open_for_reading(path);
}

// A pipe whose read end is already closed: every write fails with EPIPE.
int pipe_without_reader() {
  int fds[2];
  make_pipe(fds);
  close_descriptor(fds[0]);
  return fds[1];
}

class FailingStandardError : public ::testing::Test {
 protected:
  void SetUp() override { let_broken_pipes_fail(); }
};

TEST_F(FailingStandardError, TheReportStillEndsTheRunWithStatusThree) {
  struct Case {
    const char* name;
    int err;
  };
  const int full = open_full_device();
  const int gone = pipe_without_reader();
  ASSERT_GE(gone, 0);
  std::vector<Case> cases = {{"standard error closed", -1}, {"standard error gone", gone}};
  if (full >= 0) {
    cases.push_back({"standard error full", full});
  } else {
    std::cout << "this system has no full device: the case of a full standard error is left out\n";
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int in = open_input("1e38\n1\n");
    const int null = open_null_device();
    const ProcessEnd ends = run_with(in, null, c.err);
    close_descriptor(in);
    close_descriptor(null);
    EXPECT_EQ(ends.signal, 0) << "no death by SIGPIPE";
    EXPECT_EQ(ends.status, 3);
  }
  if (full >= 0) close_descriptor(full);
  close_descriptor(gone);
}

TEST_F(FailingStandardError, ANormalRunNeverWritesToIt) {
  // Standard error is a pipe whose reader has gone: a single byte written
  // there would be the death by SIGPIPE that the program must not suffer,
  // or a failure it must not report.
  const int gone = pipe_without_reader();
  const int in = open_input("37\n1\n");
  const int null = open_null_device();
  const ProcessEnd ends = run_with(in, null, gone);
  EXPECT_EQ(ends.signal, 0);
  EXPECT_EQ(ends.status, 0);
  close_descriptor(gone);
  close_descriptor(in);
  close_descriptor(null);
}

TEST_F(FailingStandardError, StandardOutputWhoseReaderLeavesInTheMiddle) {
  // The reader takes the first prompt and goes; the second prompt and the
  // result then meet a broken pipe, which must not disturb the reads.
  Pipe to_program;
  Pipe from_program;
  ChildOptions options;
  options.handles = {Handle::descriptor(to_program.read_end), Handle::descriptor(from_program.write_end),
                     Handle::captured()};
  ChildProcess child(options);
  to_program.close_read();
  from_program.close_write();

  std::string first;
  char buffer[64];
  while (first.size() < kFirstPrompt.size()) {
    const long n = read_from(from_program.read_end, buffer, sizeof buffer);
    if (n <= 0) break;
    first.append(buffer, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(first, kFirstPrompt);
  from_program.close_read();
  const std::string input = "37\n1\nk";
  EXPECT_EQ(write_to(to_program.write_end, input.data(), input.size()), static_cast<long>(input.size()));
  to_program.close_write();

  const Outcome outcome = child.finish();
  EXPECT_EQ(outcome.signal, 0) << "signal " << outcome.signal;
  ASSERT_FALSE(outcome.timed_out);
  EXPECT_EQ(outcome.status, 2) << "both numbers were read, the result was lost";
  EXPECT_EQ(outcome.err, "");
}

TEST(FailingDevices, TheReportReachesStandardErrorWhenStandardOutputIsGone) {
  Pipe no_reader;
  no_reader.close_read();
  ChildOptions options;
  options.handles[0] = Handle::fed("37\n" + std::string(4933, '9') + "\n");
  options.handles[1] = Handle::descriptor(no_reader.write_end);
  const Outcome outcome = run_child(options);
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

  // The program's dialogue over these streams, then the flush of the end.
  void converse() {
    tempconv::app::converse(cin_, cout_);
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

  converse();

  EXPECT_FALSE(cin_.failed());
  EXPECT_FALSE(cout_.failed());
  EXPECT_EQ(FakeIo::written, kPrompts + "Faranheit=98.599998") << "37 and 1 read whole";
}

// Standard output breaks after the first prompt (EPIPE): the stream fails
// quietly, writes nothing more, and the reads go on as before.
TEST_F(FailingDevicesAtTheSeam, AnOutputFailureDoesNotReachTheReads) {
  // One block for each read, so that the calls show both reads were made.
  FakeIo::feed("37\n");
  FakeIo::feed("1\n");
  FakeIo::writes = {{-1, 0}, {-1, EPIPE}};
  converse();

  EXPECT_EQ(FakeIo::read_calls, 2);
  EXPECT_TRUE(FakeIo::reads.empty());
  EXPECT_FALSE(cin_.failed()) << "both numbers were read";
  EXPECT_TRUE(cout_.failed());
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
