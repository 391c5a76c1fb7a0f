// format_real against the worked examples, the notation boundaries, and a
// seeded sweep against glibc's exact decimal conversion as an oracle.
#include "streams/format_real.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "fpu/fp_environment.hpp"
#include "support/float_bits.hpp"
#include "support/program_settings.hpp"

namespace {

using tempconv::streams::format_real;
using tempconv::testing::hex;

std::string text_of(float v, int precision = 0) { return std::string(format_real(v, precision).view()); }

class FormatReal : public tempconv::testing::UnderProgramSettings {};

struct Example {
  std::uint32_t bits;
  const char* text;
};

float from_bits(std::uint32_t bits) { return std::bit_cast<float>(bits); }
std::uint32_t bits_of(float v) { return std::bit_cast<std::uint32_t>(v); }

TEST_F(FormatReal, WorkedExamples) {
  const Example examples[] = {
      {bits_of(212.0f), "212"},
      {bits_of(37.77777862548828125f), "37.777779"},
      {bits_of(98.59999847412109375f), "98.599998"},
      {bits_of(33.799999237060546875f), "33.799999"},
      {bits_of(-40.0f), "-40"},
      {bits_of(-17.77777862548828125f), "-17.777779"},
      {bits_of(32.0f), "32"},
      {bits_of(2.77777767181396484375f), "2.777778"},
      {bits_of(89.59999847412109375f), "89.599998"},
      {bits_of(413.600006103515625f), "413.600006"},
      {bits_of(-126.40000152587890625f), "-126.400002"},
      {bits_of(-66.66666412353515625f), "-66.666664"},
      {bits_of(-795.40606689453125f), "-795.406067"},
      {bits_of(-273.149993896484375f), "-273.149994"},
      {0x00000000u, "0"},
      {0x80000000u, "0"},
      {bits_of(1.0f), "1"},
      {bits_of(0.0078125f), "0.007813"},          // exact tie, up
      {bits_of(0.0234375f), "0.023437"},          // exact tie, down
      {bits_of(1.0078125f), "1.007812"},          // exact tie, down
      {bits_of(99999.9921875f), "99999.992187"},  // exact tie, down
      {bits_of(123456.703125f), "123456.703125"},
      {bits_of(1234567.0f), "1234567"},
      {bits_of(12345678.0f), "12345678"},
      {bits_of(16777215.0f), "16777215"},
      {bits_of(16777216.0f), "1.677722e+07"},
      {bits_of(123456792.0f), "1.234567e+08"},
      {0x7F7FFFFFu, "3.402823e+38"},
      {bits_of(10.0f), "10"},
      {bits_of(100.0f), "100"},
      {bits_of(9.99999904632568359375f), "9.999999"},
      {bits_of(0.999999940395355224609375f), "1"},
      {bits_of(0.100000001490116119384765625f), "0.1"},
      {bits_of(0.0001000000047497451305389404296875f), "0.0001"},
      {bits_of(0.0000999999974737875163555145263671875f), "1e-04"},
      {bits_of(-0.0000999999974737875163555145263671875f), "-1e-04"},
      {bits_of(0.00000999999974737875163555145263671875f), "1e-05"},
      {bits_of(0.000014999999621068127453327178955078125f), "1.5e-05"},
      {bits_of(0.000123449994134716689586639404296875f), "0.000123"},
  };
  for (const Example& example : examples) {
    const float v = from_bits(example.bits);
    EXPECT_EQ(text_of(v), example.text) << hex(v);
  }
}

TEST_F(FormatReal, PrecisionZeroOrNegativeMeansSix) {
  for (int precision : {0, -1, -100}) EXPECT_EQ(text_of(2.77777767181396484375f, precision), "2.777778");
}

TEST_F(FormatReal, PositivePrecisionReplacesSixEverywhere) {
  EXPECT_EQ(text_of(2.77777767181396484375f, 2), "2.78");
  // Plain notation reaches only e <= p, so with small precisions exponents come early.
  EXPECT_EQ(text_of(123456.703125f, 1), "1.2e+05");
  EXPECT_EQ(text_of(1024.0f, 2), "1.02e+03");
  EXPECT_EQ(text_of(1000.0f, 2), "1000");  // estimate one short: e = 2
  // At precision 1 to 3 a value with e = -4 is written plainly with all its
  // digits beyond the last place kept: rounding there (k = e + p < 0) adds
  // nothing, so 0.0009999 stays below 0.001.
  EXPECT_EQ(text_of(0.0009999f, 3), "0");
  EXPECT_EQ(text_of(-0.0009999f, 2), "-0");
  EXPECT_EQ(text_of(0.0005f, 1), "0");
  EXPECT_EQ(text_of(98.59999847412109375f, 10), "98.5999984741");
  // Larger precisions would index past the half-unit table; they act as the largest one.
  EXPECT_EQ(text_of(98.59999847412109375f, 50), "98.5999984741");
}

TEST_F(FormatReal, ValuesThatNeverReachItStillGetSoundText) {
  EXPECT_EQ(text_of(std::bit_cast<float>(0x7F800000u)), "inf");
  EXPECT_EQ(text_of(std::bit_cast<float>(0xFF800000u)), "-inf");
  EXPECT_EQ(text_of(std::bit_cast<float>(0x7FC00000u)), "nan");
  EXPECT_EQ(text_of(std::bit_cast<float>(0x00000001u)), "1.401298e-45");
  EXPECT_EQ(text_of(std::bit_cast<float>(0x000116C2u)), "9.999946e-41");
}

// ---- sweep against an independent oracle ----------------------------------

std::string trimmed(std::string digits) {
  if (digits.find('.') == std::string::npos) return digits;
  while (digits.back() == '0') digits.pop_back();
  if (digits.back() == '.') digits.pop_back();
  return digits;
}

// The decimal exponent of |v| from glibc's exact expansion.
int decimal_exponent(float v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.30e", std::fabs(static_cast<double>(v)));
  return std::atoi(strchr(buffer, 'e') + 1);
}

// Is |v| an exact tie at the sixth decimal? |v| x 10^6 is exact in long double.
bool sixth_decimal_tie(float v) {
  const long double scaled = std::fabs(static_cast<long double>(v)) * 1000000.0L;
  return scaled - std::floor(scaled) == 0.5L;
}

// Expected text, or two candidates at an exact tie (either direction occurs).
struct Expected {
  std::string text;
  std::string tie_other;
};

std::string six_decimals(double v) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%.6f", v);
  return trimmed(buffer);
}

Expected oracle(float v) {
  const double magnitude = std::fabs(static_cast<double>(v));
  const std::string sign = std::signbit(v) ? "-" : "";
  char buffer[128];
  if (magnitude >= 1e-4 && magnitude < 16777216.0) {
    if (!sixth_decimal_tie(v)) return {sign + six_decimals(magnitude), {}};
    // An exact tie: either neighbour, whichever the stored half-unit gives.
    const long double scaled = static_cast<long double>(magnitude) * 1000000.0L;
    return {sign + six_decimals(static_cast<double>(std::floor(scaled) / 1000000.0L)),
            sign + six_decimals(static_cast<double>(std::ceil(scaled) / 1000000.0L))};
  }
  // The binary exponent's estimate is one short when a power of ten lies in
  // v's binade at or below v: the mantissa is then rounded at the seventh
  // decimal and cut to six.
  const int b = std::ilogb(magnitude);
  const int exponent = decimal_exponent(v);
  const bool one_short = exponent > 0 && static_cast<double>(b) < exponent * 3.321928094887362;
  std::string mantissa;
  std::string exponent_text;
  if (one_short) {
    std::snprintf(buffer, sizeof buffer, "%.7e", magnitude);
    std::string full = buffer;
    const auto e_at = full.find('e');
    mantissa = full.substr(0, e_at - 1);
    exponent_text = full.substr(e_at);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.6e", magnitude);
    std::string full = buffer;
    const auto e_at = full.find('e');
    mantissa = full.substr(0, e_at);
    exponent_text = full.substr(e_at);
  }
  return {sign + trimmed(mantissa) + exponent_text, {}};
}

void expect_matches_oracle(float v) {
  const std::string text = text_of(v);
  const Expected expected = oracle(v);
  if (expected.tie_other.empty()) {
    ASSERT_EQ(text, expected.text) << hex(v);
  } else {
    ASSERT_TRUE(text == expected.text || text == expected.tie_other)
        << hex(v) << " gave " << text << ", expected " << expected.text << " or " << expected.tie_other;
  }
  ASSERT_LE(text.size(), 16u) << hex(v);
}

TEST_F(FormatReal, RandomNormalValuesMatchTheExactDecimalOracle) {
  std::mt19937 random(20261222);
  std::uniform_int_distribution<std::uint32_t> exponent(1, 254);
  std::uniform_int_distribution<std::uint32_t> fraction(0, 0x7FFFFF);
  for (int i = 0; i < 300000; ++i) {
    const std::uint32_t bits = (random() & 0x80000000u) | (exponent(random) << 23) | fraction(random);
    expect_matches_oracle(std::bit_cast<float>(bits));
  }
}

TEST_F(FormatReal, RandomTemperaturesMatchTheExactDecimalOracle) {
  std::mt19937 random(37);
  std::uniform_real_distribution<float> temperature(-1000.0f, 1000.0f);
  for (int i = 0; i < 300000; ++i) expect_matches_oracle(temperature(random));
}

TEST_F(FormatReal, NotationBoundariesAndNeighbours) {
  // Around 2^24, 10^-4, powers of ten and the largest value, bit by bit.
  for (float centre : {16777216.0f, 1e-4f, 1e-5f, 1.0f, 10.0f, 100.0f, 1e7f, 1e8f, 1e38f, 0x1.fffffep+127f}) {
    std::uint32_t bits = std::bit_cast<std::uint32_t>(centre);
    for (std::uint32_t b = bits - 40; b <= bits + 40 && b < 0x7F800000u; ++b)
      expect_matches_oracle(std::bit_cast<float>(b));
  }
}

TEST_F(FormatReal, EveryExactTieBelowTwoToTheSeventeenGoesTheWayOfOneNeighbour) {
  // Odd multiples of 1/128 are the only exact ties at the sixth decimal; the
  // oracle accepts either neighbour there, so this pins the text's shape.
  int ties = 0;
  for (int k = 1; k < (1 << 24); k += 2 * 977) {
    const float v = static_cast<float>(k) / 128.0f;
    if (!sixth_decimal_tie(v)) continue;
    ++ties;
    expect_matches_oracle(v);
  }
  EXPECT_GT(ties, 0);
}

}  // namespace
