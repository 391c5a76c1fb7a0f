// How the process ends: the overflow report and status 3, the statuses of
// the normal end, failing standard output, and the floating-point state.
#include <gtest/gtest.h>

#include <cfenv>
#include <fstream>
#include <iostream>
#include <string>

#include "support/dialogue_texts.hpp"
#include "support/pipe.hpp"
#include "support/platform.hpp"
#include "support/run_program.hpp"

namespace {

using tempconv::testing::ChildOptions;
using tempconv::testing::Handle;
using tempconv::testing::kOverflowReport;
using tempconv::testing::kPrompts;
using tempconv::testing::Pipe;
using tempconv::testing::run_child;
using tempconv::testing::run_program;

// Nine times the temperature, stored as a float, overflows once the
// temperature is above a ninth of the largest float, whichever way is
// chosen, and also when no choice follows: the report and status 3, no
// result. A temperature just below runs to the end.
TEST(ProcessEnd, OverflowStoringNineTimesTheTemperature) {
  const struct {
    const char* input;
    std::string out;
    std::string err;
    int status;
  } cases[] = {
      {"1e38\n1\n", kPrompts, kOverflowReport, 3},
      {"1e38\n2\n", kPrompts, kOverflowReport, 3},
      {"-1e38\n1\n", kPrompts, kOverflowReport, 3},
      {"1e39\n1\n", kPrompts, kOverflowReport, 3},
      {"-1e39\n2\n", kPrompts, kOverflowReport, 3},
      {"3.78091522e37\n1\n", kPrompts, kOverflowReport, 3},
      {"-3.78091522e37\n1\n", kPrompts, kOverflowReport, 3},
      {"3.4028235e38\n7\n", kPrompts, kOverflowReport, 3},
      {"1e38\n", kPrompts, kOverflowReport, 3},
      {"3.78091496e37\n2\n", kPrompts + "Celsius=2.100508e+37", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const auto outcome = run_program(c.input);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(outcome.status, c.status);
  }
}

TEST(ProcessEnd, OverflowWhileReadingTheDigitsComesBeforeTheSecondPrompt) {
  const std::string path = tempconv::testing::temp_path("nines");
  std::ofstream(path) << std::string(5000, '9') << "\n1\n";
  ChildOptions options;
  options.handles[0] = Handle::file(path);
  const auto outcome = run_child(options);
  EXPECT_EQ(outcome.out, "Enter the temperature=");
  EXPECT_EQ(outcome.err, kOverflowReport);
  EXPECT_EQ(outcome.status, 3);
}

// The report of an overflow reaches standard error whatever became of
// standard output: a file keeps what was flushed before the end (the
// prompts), a full device has lost everything.
TEST(ProcessEnd, AbnormalEndWithOutputToAFileOrAFullDevice) {
  const std::string path = tempconv::testing::temp_path("abnormal-out");
  for (const bool to_file : {true, false}) {
    SCOPED_TRACE(to_file ? "a file" : "/dev/full");
    ChildOptions options;
    options.handles[0] = Handle::fed("1e38\n1\n");
    options.handles[1] = Handle::file(to_file ? path : "/dev/full");
    const auto outcome = run_child(options);
    if (to_file) {
      EXPECT_EQ(tempconv::testing::read_file(path), kPrompts);
    }
    EXPECT_EQ(outcome.err, kOverflowReport);
    EXPECT_EQ(outcome.status, 3);
  }
}

// Where standard output goes in one row of the status table.
enum class Output { pipe, dev_null, dev_full, closed, reader_gone, file_that_holds_only_the_prompts };

// `no_reader` is a pipe whose read end the case may close.
ChildOptions with_output(const char* input, Output output, Pipe& no_reader) {
  ChildOptions options;
  options.handles[0] = Handle::fed(input);
  switch (output) {
    case Output::pipe: break;
    case Output::dev_null: options.handles[1] = Handle::file("/dev/null"); break;
    case Output::dev_full: options.handles[1] = Handle::file("/dev/full"); break;
    case Output::closed: options.handles[1] = Handle::closed(); break;
    case Output::reader_gone:
      no_reader.close_read();
      options.handles[1] = Handle::descriptor(no_reader.write_end);
      break;
    case Output::file_that_holds_only_the_prompts:
      // The prompts fit, the result of the end-of-process flush does not:
      // only that last write fails (EFBIG, SIGXFSZ ignored).
      options.handles[1] = Handle::file(tempconv::testing::temp_path("limited-out"));
      (void)tempconv::testing::limit_file_size(options, static_cast<long>(kPrompts.size()));
      break;
  }
  return options;
}

// 0: both numbers read and every byte on its device; 1: a number could not
// be read, whatever became of the output; 2: both read, output lost (a
// script's `tempconv < in > out && use out` must not take an empty out).
// Never a word about it on standard error, never a death by SIGPIPE.
TEST(ProcessEnd, NormalEndStatuses) {
  const struct {
    const char* input;
    Output output;
    int status;
  } cases[] = {
      {"37\n1\n", Output::pipe, 0},
      {"37\n5\n", Output::pipe, 0},
      {"37 2 trailing words\n", Output::pipe, 0},
      {"37\n1\n", Output::dev_null, 0},
      {"", Output::pipe, 1},
      {"abc\n", Output::pipe, 1},
      {"37\n", Output::pipe, 1},
      {"37\nx\n", Output::pipe, 1},
      {"-\n1\n", Output::pipe, 1},
      {"37\n1\n", Output::dev_full, 2},
      {"37\n5\n", Output::dev_full, 2},  // no result, but the prompts were lost
      {"37\n1\n", Output::closed, 2},
      {"37\n1\n", Output::reader_gone, 2},
      {"37\n1\n", Output::file_that_holds_only_the_prompts, 2},
      {"37\n5\n", Output::file_that_holds_only_the_prompts, 0},  // nothing to lose at the end
      {"abc\n", Output::dev_full, 1},
      {"abc\n", Output::closed, 1},
      {"37\n", Output::reader_gone, 1},
  };
  ChildOptions probe;
  const bool can_limit = tempconv::testing::limit_file_size(probe, 1);
  if (!can_limit)
    std::cout << "a child's file size cannot be limited here: the rows of a file that fills are left out\n";
  for (const auto& c : cases) {
    if (c.output == Output::file_that_holds_only_the_prompts && !can_limit) continue;
    SCOPED_TRACE(::testing::Message() << ::testing::PrintToString(std::string(c.input)) << " output "
                                      << static_cast<int>(c.output));
    Pipe no_reader;
    const auto outcome = run_child(with_output(c.input, c.output, no_reader));
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.err, "");
  }
}

}  // namespace
