// The dialogue's arithmetic against the worked values, bit for bit, and the
// choice test.
#include "app/conversion.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "fpu/conditions.hpp"
#include "fpu/extended.hpp"
#include "fpu/fp_environment.hpp"
#include "support/float_bits.hpp"
#include "support/program_settings.hpp"

namespace {

using tempconv::testing::hex;
using namespace tempconv::app;

// Runs each temperature through two chains, nine_times into fahrenheit_of and minus_thirty_two
// into celsius_of, then probes where nine_times overflows and which values chooses accepts. The
// conditions raised in fpu::Extended are shared state, so the overflow test clears them around its
// cases. The fixture puts the program's settings in force for every test.
class Conversion : public tempconv::testing::UnderProgramSettings {};

TEST_F(Conversion, WorkedValues) {
  struct Row {
    float T, b, F, c, C;
  };
  // In the subnormal row b is not zero: 0x116C2 x 9 is 0x9CCD2, still subnormal. It vanishes only
  // when 32 is added.
  const Row rows[] = {
      {100.0f, 900.0f, 212.0f, 68.0f, 37.77777862548828125f},
      {37.0f, 333.0f, 98.59999847412109375f, 5.0f, 2.77777767181396484375f},
      {-40.0f, -360.0f, -40.0f, -72.0f, -40.0f},
      {0.0f, 0.0f, 32.0f, -32.0f, -17.77777862548828125f},
      {32.0f, 288.0f, 89.59999847412109375f, 0.0f, 0.0f},
      {212.0f, 1908.0f, 413.600006103515625f, 180.0f, 100.0f},
      {-88.0f, -792.0f, -126.40000152587890625f, -120.0f, -66.66666412353515625f},
      {-459.670013427734375f, -4137.0302734375f, -795.40606689453125f, -491.670013427734375f, -273.149993896484375f},
      // One ninth of the largest float: b is exactly the largest float.
      {std::bit_cast<float>(0x7DE38E38u), std::bit_cast<float>(0x7F7FFFFFu), std::bit_cast<float>(0x7E4CCCCCu),
       std::bit_cast<float>(0x7DE38E38u), std::bit_cast<float>(0x7D7CD6E9u)},
      // A subnormal temperature acts as zero.
      {std::bit_cast<float>(0x000116C2u), std::bit_cast<float>(0x0009CCD2u), 32.0f, -32.0f, -17.77777862548828125f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(hex(row.T));
    // The second steps take the computed b and c, not the table's: 100 gives 900 and then 212, and
    // 68 and then 37.777779.
    const float b = nine_times(row.T);
    const float F = fahrenheit_of(b);
    const float c = minus_thirty_two(row.T);
    const float C = celsius_of(c);
    EXPECT_EQ(hex(b), hex(row.b));
    EXPECT_EQ(hex(F), hex(row.F));
    EXPECT_EQ(hex(c), hex(row.c));
    EXPECT_EQ(hex(C), hex(row.C));
  }
  EXPECT_EQ(tempconv::fpu::Extended::raised() & tempconv::fpu::kErrorConditions, 0u);
}

TEST_F(Conversion, RoundingTheIntermediatesToSingleWouldGiveOtherResults) {
  // The two rows where single-precision intermediates differ: the quotient
  // b / 5 for -88 and the product c x 5 for -459.67.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(fahrenheit_of(-792.0f)), 0xC2FCCCCDu);
  // Floats near -158.4 are 2^-16 apart, but near -126.4 only 2^-17, so rounding the quotient first
  // loses a bit and ends at 0xC2FCCCCC.
  EXPECT_NE(std::bit_cast<std::uint32_t>(-792.0f / 5.0f + 32.0f), 0xC2FCCCCDu);
  EXPECT_EQ(celsius_of(-491.670013427734375f), -273.149993896484375f);
  EXPECT_EQ(-491.670013427734375f * 5.0f / 9.0f, -273.1500244140625f);
}

TEST_F(Conversion, NineTimesOverflowsExactlyAboveOneNinthOfTheLargestFloat) {
  // The significand 0xE38E38 x 9 is 0x7FFFFF8, or 0xFFFFFF x 8, which fits 24 bits; 0xE38E39 x 9
  // is 0x8000001, past the largest float.
  const struct {
    std::uint32_t T;
    bool overflows;
  } cases[] = {{0x7DE38E38u, false}, {0xFDE38E38u, false}, {0x7DE38E39u, true},
               {0xFDE38E39u, true},  {0x7F7FFFFFu, true},  {0xFF7FFFFFu, true}};
  for (const auto& c : cases) {
    // Otherwise an earlier case's overflow could pass for this one's.
    tempconv::fpu::Extended::clear();
    (void)nine_times(std::bit_cast<float>(c.T));
    const bool overflowed = (tempconv::fpu::Extended::raised() & tempconv::fpu::kOverflow) != 0;
    EXPECT_EQ(overflowed, c.overflows) << hex(std::bit_cast<float>(c.T));
  }
  tempconv::fpu::Extended::clear();
}

TEST_F(Conversion, OnlyExactlyOneOrTwoChooses) {
  // 0x3F800001 is the float just above 1 and 0x3FFFFFFF the one just below 2, so rounding or
  // truncating before the comparison would fail here.
  const struct {
    float a;
    bool one;
    bool two;
  } cases[] = {
      {1.0f, true, false},
      {2.0f, false, true},
      {0.0f, false, false},
      {-0.0f, false, false},
      {3.0f, false, false},
      {1.5f, false, false},
      {-1.0f, false, false},
      {std::bit_cast<float>(0x3F800001u), false, false},
      {std::bit_cast<float>(0x3FFFFFFFu), false, false},
      {std::bit_cast<float>(0x00000001u), false, false},
      {1e38f, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(chooses(c.a, 1), c.one) << hex(c.a);
    EXPECT_EQ(chooses(c.a, 2), c.two) << hex(c.a);
  }
}

}  // namespace
