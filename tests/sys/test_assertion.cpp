// The internal checks (TEMPCONV_ASSERT): a broken precondition ends the run
// at once with one line on handle 2 that names the place and the check,
//
//   tempconv: internal check failed: <file>:<line>: <condition>
//
// and nothing else, then abort(). The report itself is compiled into every
// build, so its whole text is checked everywhere; the checks in the
// libraries are on only in the sanitizer, fuzz and debug builds.
#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>

#include "streams/format_real.hpp"
#include "streams/number_tables.hpp"
#include "sys/assertion.hpp"

namespace {

// The whole of what the report writes, as a death test's pattern: every
// byte, from the start of the child's handle 2 to its end.
std::string whole_report(const std::string& file, const std::string& line, const std::string& condition) {
  std::string pattern = "^tempconv: internal check failed: " + file + ":" + line + ": " + condition + "\n";
#if !defined(_WIN32) && !defined(TEMPCONV_TESTS_EMULATED)
  // abort() in the Windows C runtime may add a line of its own, and so does
  // qemu-user after a program that aborts: there the report is checked up
  // to its own line end.
  pattern += "$";
#endif
  return pattern;
}

struct ReportCase {
  const char* condition;
  const char* file;
  int line;
  const char* line_text;
};

void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.file << ":" << c.line_text; }

class InternalCheckReport : public ::testing::TestWithParam<ReportCase> {};

// Fills the stack below its caller with bytes that are not NUL, so that a
// report that left one of its texts unterminated shows what follows it.
[[gnu::noinline]] void fill_the_stack() {
  volatile char bytes[4096];
  for (volatile char& byte : bytes) byte = 'x';
}

TEST_P(InternalCheckReport, IsOneLineNamingFileLineAndCondition) {
  // The child is forked, not started again: this test runs in every build,
  // also under qemu-user, where the test program cannot execute itself.
  GTEST_FLAG_SET(death_test_style, "fast");
  const ReportCase& c = GetParam();
  // The pattern spells the texts literally: they hold no character that a
  // regular expression reads otherwise.
  EXPECT_DEATH(
      {
        fill_the_stack();
        tempconv::sys::assertion_failed(c.condition, c.file, c.line);
      },
      whole_report(c.file, c.line_text, c.condition));
}

const ReportCase kReports[] = {
    {"n >= 0 && n <= 44", "src/streams/format_real.cpp", 120, "120"}, {"length < 40", "a.cpp", 7, "7"},
    {"k < kHalfUnits", "src/streams/format_real.cpp", 10, "10"},      {"end - begin == 0", "src/x.hpp", 0, "0"},
    {"i != j", "src/streams/read_real.cpp", INT_MAX, "2147483647"},   {"p != q", "src/y.cpp", 999, "999"},
};

INSTANTIATE_TEST_SUITE_P(Reports, InternalCheckReport, ::testing::ValuesIn(kReports),
                         [](const auto& case_info) { return "line_" + std::string(case_info.param.line_text); });

#if TEMPCONV_ASSERTIONS
// The macro names the check as it is written, this file and this line.
TEST(InternalChecks, TheMacroNamesItsOwnFileLineAndCondition) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const int zero = 0;
  const int line = __LINE__ + 1;
  EXPECT_DEATH(TEMPCONV_ASSERT(zero > 1), whole_report(".*test_assertion\\.cpp", std::to_string(line), "zero > 1"));
}
#endif

// The checks in the libraries: an index past a table ends the run at once,
// naming the check, instead of reading beyond the table.
TEST(InternalChecks, AnIndexPastATableStopsTheRun) {
#if TEMPCONV_ASSERTIONS
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH((void)tempconv::streams::extended_power_of_ten(45),
               "internal check failed: .*number_tables.hpp:[0-9]+: n >= 0 && n <= kLargestExtendedPower");
  EXPECT_DEATH((void)tempconv::streams::half_unit(21),
               "internal check failed: .*number_tables.hpp:[0-9]+: k >= 0 && k < kHalfUnits");
  EXPECT_DEATH((void)tempconv::streams::double_power_of_ten(-1),
               "internal check failed: .*number_tables.hpp:[0-9]+: n >= 0 && n <= kLargestDoublePower");
#else
  GTEST_SKIP() << "internal checks are off in this build (NDEBUG, no TEMPCONV_ASSERTIONS)";
#endif
}

}  // namespace
