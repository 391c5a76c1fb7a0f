// How the process ends: the overflow report and status 3, the statuses of
// the normal end, failing standard output, and the floating-point state.
#include <gtest/gtest.h>

#include <cfenv>
#include <csignal>
#include <fstream>
#include <string>

#include "support/dialogue_texts.hpp"
#include "support/pipe.hpp"
#include "support/run_program.hpp"

namespace {

using tempconv::testing::ChildOptions;
using tempconv::testing::Handle;
using tempconv::testing::kOverflowReport;
using tempconv::testing::kPrompts;
using tempconv::testing::Pipe;
using tempconv::testing::run_child;
using tempconv::testing::run_program;

// Runs the converter as a child process and checks its output, error text and exit status. Plain
// input goes through run_program; tests that need a file, a closed handle or a broken pipe fill
// ChildOptions, where handles 0 and 1 are standard input and output, and call run_child. An
// overflow must give the report and status 3 even when output fails; otherwise the status follows
// the input.
TEST(ProcessEnd, OverflowStoringNineTimesTheTemperature) {
  // Nine times the temperature must fit a float, at most about 3.4028235e38; 3.78091522e37 gives
  // about 3.4028237e38. The last input has no choice line, yet ends with 3 and not the 1 of
  // missing input, so the overflow comes first.
  for (const char* input : {"1e38\n1\n", "1e38\n2\n", "-1e38\n1\n", "1e39\n1\n", "-1e39\n2\n", "3.78091522e37\n1\n",
                            "-3.78091522e37\n1\n", "3.4028235e38\n7\n", "1e38\n"}) {
    SCOPED_TRACE(input);
    const auto outcome = run_program(input);
    EXPECT_EQ(outcome.out, kPrompts) << "no result text";
    EXPECT_EQ(outcome.err, kOverflowReport);
    EXPECT_EQ(outcome.status, 3);
  }
}

TEST(ProcessEnd, TheLastTemperatureBelowTheOverflowRunsToTheEnd) {
  // 9 x 3.78091496e37 is about 3.40282346e38, which still fits a float.
  const auto outcome = run_program("3.78091496e37\n2\n");
  EXPECT_EQ(outcome.out, kPrompts + "Celsius=2.100508e+37");
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.status, 0);
}

TEST(ProcessEnd, OverflowWhileReadingTheDigitsComesBeforeTheSecondPrompt) {
  const std::string path = tempconv::testing::temp_path("nines");
  // The temporary stream closes at the end of this statement, so the digits are on disk before the
  // child reads them. 5000 nines exceed even the extended range, about 1.19e4932.
  std::ofstream(path) << std::string(5000, '9') << "\n1\n";
  ChildOptions options;
  options.handles[0] = Handle::file(path);
  const auto outcome = run_child(options);
  EXPECT_EQ(outcome.out, "Enter the temperature=");
  EXPECT_EQ(outcome.err, kOverflowReport);
  EXPECT_EQ(outcome.status, 3);
}

TEST(ProcessEnd, AbnormalEndWithOutputToAFileKeepsWhatWasFlushed) {
  const std::string path = tempconv::testing::temp_path("abnormal-out");
  ChildOptions options;
  options.handles[0] = Handle::fed("1e38\n1\n");
  options.handles[1] = Handle::file(path);
  const auto outcome = run_child(options);
  EXPECT_EQ(tempconv::testing::read_file(path), kPrompts);
  EXPECT_EQ(outcome.err, kOverflowReport);
  EXPECT_EQ(outcome.status, 3);
}

TEST(ProcessEnd, NormalEndStatuses) {
  // A choice of 5 still ends with 0; a missing or unreadable number gives 1.
  const struct {
    const char* input;
    int status;
  } cases[] = {
      {"37\n1\n", 0}, {"37\n5\n", 0}, {"37 2 trailing words\n", 0}, {"", 1}, {"abc\n", 1}, {"37\n", 1},
      {"37\nx\n", 1}, {"-\n1\n", 1},
  };
  for (const auto& c : cases) {
    const auto outcome = run_program(c.input);
    EXPECT_EQ(outcome.status, c.status) << c.input;
    EXPECT_EQ(outcome.err, "") << c.input;
  }
}

TEST(ProcessEnd, AFailingStandardOutputEndsNormally) {
  Pipe no_reader;
  // Closed before the child starts, so its writes meet a pipe without a reader, where the default
  // action of SIGPIPE would kill it.
  no_reader.close_read();
  ChildOptions gone;
  gone.handles[0] = Handle::fed("37\n1\n");
  gone.handles[1] = Handle::descriptor(no_reader.write_end);
  const auto broken = run_child(gone);
  EXPECT_EQ(broken.signal, 0) << "no death by SIGPIPE";
  EXPECT_EQ(broken.status, 0);
  EXPECT_EQ(broken.err, "");

  ChildOptions full;
  full.handles[0] = Handle::fed("37\n1\n");
  // This device opens normally but fails writes with ENOSPC.
  full.handles[1] = Handle::file("/dev/full");
  const auto on_full = run_child(full);
  EXPECT_EQ(on_full.status, 0);
  EXPECT_EQ(on_full.err, "");

  ChildOptions closed;
  closed.handles[0] = Handle::fed("abc\n");
  closed.handles[1] = Handle::closed();
  const auto on_closed = run_child(closed);
  EXPECT_EQ(on_closed.status, 1) << "the status follows the input, not the failed writes";
  EXPECT_EQ(on_closed.err, "");
}

TEST(ProcessEnd, TheOverflowReportIsWrittenEvenWhenStandardOutputFails) {
  ChildOptions options;
  options.handles[0] = Handle::fed("1e38\n1\n");
  options.handles[1] = Handle::file("/dev/full");
  const auto outcome = run_child(options);
  EXPECT_EQ(outcome.err, kOverflowReport);
  EXPECT_EQ(outcome.status, 3);
}

}  // namespace
