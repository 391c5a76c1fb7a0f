// The fast parts of format_real against the slow, literal way of computing
// the same things: the table of powers of ten against binary powering, the
// integer digit extraction against extended subtraction and multiplication,
// and the whole text against the reference format_real on a sample of float
// bit patterns at every precision. (bench_numbers --check runs the long
// comparison.)
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "fpu/extended.hpp"
#include "fpu/fp_environment.hpp"
#include "reference/format_real_reference.hpp"
#include "streams/digit_source.hpp"
#include "streams/format_real.hpp"
#include "streams/number_tables.hpp"
#include "support/program_settings.hpp"

namespace {

using tempconv::fpu::Extended;
using tempconv::reference::reference_format_real;
using tempconv::streams::DigitSource;
using tempconv::streams::format_real;

class FastFormatReal : public tempconv::testing::UnderProgramSettings {};

std::string bits_text(const Extended& x) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "exponent %d significand 0x%016llX", x.exponent(),
                static_cast<unsigned long long>(x.significand()));
  return buffer;
}

TEST_F(FastFormatReal, EveryTablePowerOfTenIsTheBinaryPoweringResult) {
  for (int n = 0; n <= 44; ++n) {
    const Extended table = tempconv::streams::extended_power_of_ten(n);
    const auto powered = tempconv::reference::reference_power_of_ten(n);
    EXPECT_EQ(table.exponent(), powered.exponent) << "10^" << n << ": " << bits_text(table);
    EXPECT_EQ(table.significand(), powered.significand) << "10^" << n << ": " << bits_text(table);
  }
}

TEST_F(FastFormatReal, EveryHalfUnitIsFiveTimesAPowerOfTenRoundedToDouble) {
  for (int k = 0; k <= 20; ++k) {
    const double table = tempconv::streams::half_unit(k);
    const double read = tempconv::reference::reference_half_unit(k);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(table), std::bit_cast<std::uint64_t>(read))
        << "H[" << k << "]: " << std::hexfloat << table << " instead of " << read;
  }
}

// Digits of m taken both ways until m is zero on both sides (at most about
// 64 steps, as each step moves the lowest set bit up), compared digit by
// digit; a difference in the last bit of m shows within a few steps.
void expect_same_digits(int exponent, std::uint64_t significand) {
  Extended m = Extended::from_parts(false, exponent, significand);
  DigitSource source;
  ASSERT_TRUE(source.load(m)) << bits_text(m);
  const Extended start = m;
  for (int step = 0; step < 80; ++step) {
    const std::uint32_t d = m.truncate();
    const char expected = static_cast<char>('0' + d);
    const char digit = source.next();
    ASSERT_EQ(digit, expected) << "step " << step << " from " << bits_text(start);
    m = (m - Extended::from_uint(d)) * Extended::from_uint(10);
  }
  EXPECT_EQ(m.significand(), 0u) << "m never reached zero from " << bits_text(start);
}

TEST_F(FastFormatReal, IntegerDigitExtractionStepsAsExtendedArithmetic) {
  // Worked cases: a short value, the rounding 8 + 3 x 2^-62 -> 8 + 2^-60,
  // values with a few low bits, the largest value of each binade, and the
  // edges of what DigitSource holds.
  const struct {
    int exponent;
    std::uint64_t significand;
  } cases[] = {
      {3, 0x9800000000000000ull},  // 9.5
      {0, 0xE666666666666667ull},  // 0x1.cccccccccccccccep+0
      {0, 0x8000000000000001ull},  // 1 + 2^-63: fraction 2^-63, times 10 exact
      {0, 0x800000000000000Dull},  {1, 0x800000000000000Bull}, {2, 0x8000000000000007ull},
      {3, 0xFFFFFFFFFFFFFFFFull},   // just below 16
      {-1, 0xFFFFFFFFFFFFFFFFull},  // just below 1
      {-1, 0x8000000000000000ull},  // 1/2
      {0, 0xFFFFFFFFFFFFFFFFull},  {1, 0xFFFFFFFFFFFFFFFFull}, {2, 0xFFFFFFFFFFFFFFFFull},
  };
  for (const auto& c : cases) expect_same_digits(c.exponent, c.significand);

  std::mt19937_64 random(20261222);
  std::uniform_int_distribution<int> exponent(-1, 3);
  for (int i = 0; i < 20000; ++i) {
    // Random significands, and ones with few low bits set, where the dropped
    // bits of a product are often exactly half.
    std::uint64_t significand = random() | (std::uint64_t{1} << 63);
    if (i % 2 == 1) significand &= ~std::uint64_t{0} << (random() % 60);
    expect_same_digits(exponent(random), significand);
  }
}

TEST_F(FastFormatReal, ZeroGivesZerosAndValuesOutsideItsRangeAreRefused) {
  DigitSource source;
  ASSERT_TRUE(source.load(Extended::from_uint(0)));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(source.next(), '0');
  EXPECT_FALSE(source.load(Extended::from_uint(16)));
  EXPECT_FALSE(source.load(Extended::from_parts(false, -2, 0xFFFFFFFFFFFFFFFFull)));
}

std::string text(tempconv::streams::RealText t) { return std::string(t.view()); }

// The two samples below under an emulator (the cross builds under qemu-user)
// take about an eighth of their patterns, spread the same way: every native
// build, the software extended type's among them, runs them whole.
#if defined(TEMPCONV_TESTS_EMULATED)
constexpr std::uint64_t kPatternStride = 79801;
constexpr int kRandomPatterns = 12500;
constexpr std::uint32_t kTieStride = 2 * 7817;
#else
constexpr std::uint64_t kPatternStride = 9973;
constexpr int kRandomPatterns = 100000;
constexpr std::uint32_t kTieStride = 2 * 977;
#endif

void expect_same_text(std::uint32_t bits) {
  const float v = std::bit_cast<float>(bits);
  for (int precision = 0; precision <= tempconv::streams::kMaxPrecision; ++precision) {
    ASSERT_EQ(text(format_real(v, precision)), text(reference_format_real(v, precision)))
        << std::hexfloat << static_cast<double>(v) << " (0x" << std::hex << bits << ") at precision " << std::dec
        << precision;
  }
}

TEST_F(FastFormatReal, SameTextAsTheReferenceOnASampleOfAllFloats) {
  // One pattern in every kPatternStride of both signs, subnormals included,
  // then infinities and NaN.
  for (std::uint64_t bits = 0; bits < 0x7F800000u; bits += kPatternStride) {
    expect_same_text(static_cast<std::uint32_t>(bits));
    expect_same_text(static_cast<std::uint32_t>(bits) | 0x80000000u);
  }
  for (std::uint32_t bits : {0x7F7FFFFFu, 0x00800000u, 0x00000001u, 0x7F800000u, 0xFF800000u, 0x7FC00000u}) {
    expect_same_text(bits);
  }
}

TEST_F(FastFormatReal, SameTextAsTheReferenceAroundTemperaturesAndTheNotationBounds) {
  // Random patterns from the binades of 2^-14 (around 10^-4) to 2^24 at
  // every precision, where plain notation, the exact ties and the estimate
  // that is one short all occur.
  std::mt19937 random(7);
  std::uniform_int_distribution<std::uint32_t> biased(113, 151);
  std::uniform_int_distribution<std::uint32_t> fraction(0, 0x7FFFFF);
  for (int i = 0; i < kRandomPatterns; ++i) expect_same_text((biased(random) << 23) | fraction(random));
  // Odd multiples of 1/128 below 2^17: the exact ties at the sixth decimal.
  for (std::uint32_t k = 1; k < (1u << 24); k += kTieStride)
    expect_same_text(std::bit_cast<std::uint32_t>(static_cast<float>(k) / 128.0f));
}

}  // namespace
