// DigitSource: the digits of values it holds, what it refuses, and the zero
// it holds before it has taken anything.
#include "streams/digit_source.hpp"

#include <gtest/gtest.h>

#include <string>

#include "fpu/extended.hpp"
#include "support/program_settings.hpp"

namespace {

using tempconv::fpu::Extended;
using tempconv::streams::DigitSource;

// Checks digit output against literal strings: a double is widened to Extended and loaded, then
// next() is called once per character. Each case builds its own source, because drawing digits
// changes its state.
class DigitSourceTest : public tempconv::testing::UnderProgramSettings {};

std::string digits_of(DigitSource& source, int count) {
  std::string digits;
  // Each call continues from the last: 1.25 gives '1', the remaining .25 gives '2', then '5', then
  // zeros.
  for (int i = 0; i < count; ++i) digits += source.next();
  return digits;
}

TEST_F(DigitSourceTest, TheDigitsOfWhatItHolds) {
  const struct {
    double m;
    const char* digits;
  } cases[] = {
      {0.0, "000000"},
      {9.5, "950000"},
      {0.5, "050000"},
      {1.25, "125000"},
      {15.0, "?00000"},  // '0' + 15: the integer part as it is
      {0x1.fffffffffffffp-1, "099999"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.m);
    DigitSource source;
    ASSERT_TRUE(source.load(Extended::widen(c.m)));
    // Digits are cut, not rounded: the largest double below 1 gives 0 and then nines.
    EXPECT_EQ(digits_of(source, 6), c.digits);
  }
}

TEST_F(DigitSourceTest, ValuesOutsideHalfToSixteenAreRefusedAndNothingIsTaken) {
  // The first two values sit right at the edges: the largest double below 0.5, and 16 itself.
  for (double m : {0x1.fffffffffffffp-2, 16.0, 1e300, 1e-300}) {
    SCOPED_TRACE(m);
    DigitSource source;
    ASSERT_TRUE(source.load(Extended::widen(9.5)));
    EXPECT_FALSE(source.load(Extended::widen(m)));
    EXPECT_EQ(digits_of(source, 3), "950");
  }
}

TEST_F(DigitSourceTest, BeforeItTakesAnythingItHoldsZero) {
  DigitSource source;
  EXPECT_EQ(digits_of(source, 6), "000000");
}

}  // namespace
