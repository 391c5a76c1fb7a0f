// How the process ends: the overflow report and status 3, the statuses of
// the normal end, failing standard output, and the floating-point state.
#include <gtest/gtest.h>

#include <cfenv>
#include <csignal>
#include <fstream>
#include <string>

#include "support/dialogue_texts.hpp"
#include "support/run_program.hpp"

namespace {

using tempconv::testing::kOverflowReport;
using tempconv::testing::kPrompts;
using tempconv::testing::run_program;
using tempconv::testing::RunOptions;

TEST(ProcessEnd, OverflowStoringNineTimesTheTemperature) {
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
  const auto outcome = run_program("3.78091496e37\n2\n");
  EXPECT_EQ(outcome.out, kPrompts + "Celsius=2.100508e+37");
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.status, 0);
}

TEST(ProcessEnd, OverflowWhileReadingTheDigitsComesBeforeTheSecondPrompt) {
  const std::string path = tempconv::testing::temp_path("nines");
  std::ofstream(path) << std::string(5000, '9') << "\n1\n";
  RunOptions options;
  options.stdin_file = path;
  const auto outcome = run_program(options);
  EXPECT_EQ(outcome.out, "Enter the temperature=");
  EXPECT_EQ(outcome.err, kOverflowReport);
  EXPECT_EQ(outcome.status, 3);
}

TEST(ProcessEnd, AbnormalEndWithOutputToAFileKeepsWhatWasFlushed) {
  RunOptions options;
  options.input = "1e38\n1\n";
  options.stdout_file = tempconv::testing::temp_path("abnormal-out");
  const auto outcome = run_program(options);
  EXPECT_EQ(tempconv::testing::read_file(*options.stdout_file), kPrompts);
  EXPECT_EQ(outcome.err, kOverflowReport);
  EXPECT_EQ(outcome.status, 3);
}

TEST(ProcessEnd, NormalEndStatuses) {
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
  RunOptions gone;
  gone.input = "37\n1\n";
  gone.stdout_reader_gone = true;
  const auto broken = run_program(gone);
  EXPECT_EQ(broken.signal, 0) << "no death by SIGPIPE";
  EXPECT_EQ(broken.status, 0);
  EXPECT_EQ(broken.err, "");

  RunOptions full;
  full.input = "37\n1\n";
  full.stdout_file = "/dev/full";
  const auto on_full = run_program(full);
  EXPECT_EQ(on_full.status, 0);
  EXPECT_EQ(on_full.err, "");

  RunOptions closed;
  closed.input = "abc\n";
  closed.close_stdout = true;
  const auto on_closed = run_program(closed);
  EXPECT_EQ(on_closed.status, 1) << "the status follows the input, not the failed writes";
  EXPECT_EQ(on_closed.err, "");
}

TEST(ProcessEnd, TheOverflowReportIsWrittenEvenWhenStandardOutputFails) {
  RunOptions options;
  options.input = "1e38\n1\n";
  options.stdout_file = "/dev/full";
  const auto outcome = run_program(options);
  EXPECT_EQ(outcome.err, kOverflowReport);
  EXPECT_EQ(outcome.status, 3);
}

}  // namespace
