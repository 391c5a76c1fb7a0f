// Which condition the floating-point error report names, and its text.
#include <gtest/gtest.h>

#include <string>

#include "fpu/conditions.hpp"
#include "fpu/error_report.hpp"

namespace {

using namespace tempconv::fpu;

// Of several conditions at once just one is reported: invalid comes before divide by zero, and
// that before overflow. Underflow, inexact, denormal and stack fault give 0 when none of those
// three is present.
TEST(Conditions, TheLowestNumberedErrorConditionIsReported) {
  const struct {
    unsigned occurred;
    unsigned reported;
  } cases[] = {
      {0, 0},
      {kOverflow, kOverflow},
      {kOverflow | kInexact, kOverflow},
      {kInvalid | kOverflow, kInvalid},
      {kDivideByZero | kOverflow, kDivideByZero},
      {kInvalid | kDivideByZero | kOverflow | kInexact, kInvalid},
      {kDenormal | kOverflow, kOverflow},  // denormal is masked, even though it ranks higher
      {kUnderflow | kInexact | kDenormal, 0},
      {kStackFault, 0},
      {kAllConditions, kInvalid},
  };
  for (const auto& c : cases) EXPECT_EQ(reported_condition(c.occurred), c.reported) << std::hex << c.occurred;
}

TEST(Conditions, TheReportNamesTheCondition) {
  const struct {
    unsigned occurred;
    const char* line;
  } cases[] = {
      {kOverflow | kInexact, "Floating point error: Overflow.\r\n"},
      {kInvalid | kOverflow, "Floating point error: Domain.\r\n"},
      {kDivideByZero, "Floating point error: Divide by 0.\r\n"},
  };
  for (const auto& c : cases) {
    char line[64];
    // The text is compared by the returned length, so the check needs no terminating NUL and
    // covers the closing CR LF. The longest line here, for divide by zero, takes 36 of the 64
    // bytes.
    const unsigned length = format_error_message(c.occurred, line);
    EXPECT_EQ(std::string(line, length), c.line);
  }
}

// Denormal, underflow, inexact and stack fault are never picked for the report, so their names are
// checked by direct calls.
TEST(Conditions, EveryConditionHasItsName) {
  EXPECT_EQ(condition_name(kDenormal), "Denormal");
  EXPECT_EQ(condition_name(kUnderflow), "Underflow");
  EXPECT_EQ(condition_name(kInexact), "Partial loss of precision");
  EXPECT_EQ(condition_name(kStackFault), "Stack fault");
  // A name belongs to a single bit: two together give an empty string, while the report for the
  // same pair first picks kInvalid and prints Domain.
  EXPECT_EQ(condition_name(kOverflow | kInvalid), "");
}

}  // namespace
