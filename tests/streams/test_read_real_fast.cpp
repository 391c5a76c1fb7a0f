// The fast parts of number reading against the slow, literal way: the table
// of double powers of ten against binary powering, and the digit value
// folded as an exact integer against folding it in extended precision, also
// where it leaves the integer range and when an error condition is pending.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "fpu/extended.hpp"
#include "fpu/fp_environment.hpp"
#include "reference/power_of_ten_reference.hpp"
#include "streams/decimal_to_binary.hpp"
#include "streams/number_tables.hpp"
#include "streams/read_real.hpp"
#include "support/program_settings.hpp"

namespace {

using tempconv::fpu::Extended;
using tempconv::streams::NumberScanner;

class FastReadReal : public tempconv::testing::UnderProgramSettings {};

TEST_F(FastReadReal, EveryTablePowerOfTenIsTheBinaryPoweringResult) {
  for (int n = 0; n <= 308; ++n) {
    const double table = tempconv::streams::double_power_of_ten(n);
    const double powered = tempconv::reference::reference_double_power_of_ten(n);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(table), std::bit_cast<std::uint64_t>(powered))
        << "10^" << n << ": " << std::hexfloat << table << " instead of " << powered;
  }
}

// 10^n as an exact integer in 32-bit limbs, lowest first, by n
// multiplications by ten.
std::vector<std::uint32_t> exact_power_of_ten(int n) {
  std::vector<std::uint32_t> limbs{1};
  for (int i = 0; i < n; ++i) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs) {
      const std::uint64_t product = std::uint64_t{limb} * 10 + carry;
      limb = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs.push_back(static_cast<std::uint32_t>(carry));
  }
  return limbs;
}

TEST_F(FastReadReal, PrescaleDivisorIsTenTo2466RoundedTo53Bits) {
  const std::vector<std::uint32_t> limbs = exact_power_of_ten(2466);
  const int bit_length = static_cast<int>(32 * limbs.size()) - std::countl_zero(limbs.back());
  const auto bit = [&](int i) { return ((limbs[static_cast<std::size_t>(i / 32)] >> (i % 32)) & 1u) != 0; };
  // The top 53 bits, then round half to even on the bits below them.
  std::uint64_t top = 0;
  for (int i = bit_length - 1; i >= bit_length - 53; --i) top = top << 1 | (bit(i) ? 1u : 0u);
  const int guard = bit_length - 54;
  bool sticky = false;
  for (int i = 0; i < guard; ++i) sticky = sticky || bit(i);
  if (bit(guard) && (sticky || (top & 1) != 0)) ++top;
  ASSERT_LT(top, std::uint64_t{1} << 53) << "the rounding carried into a new bit";

  const Extended divisor = tempconv::streams::prescale_divisor();
  EXPECT_EQ(divisor.exponent(), bit_length - 1);
  EXPECT_EQ(divisor.significand(), top << 11) << std::hex << "0x" << divisor.significand();
  EXPECT_FALSE(divisor.sign_bit());
}

// The digits folded one by one in extended precision: value x 10, rounded,
// plus the digit, rounded.
Extended folded(const std::string& digits) {
  Extended value = Extended::from_uint(0);
  for (char c : digits)
    value = value * Extended::from_uint(10) + Extended::from_uint(static_cast<std::uint32_t>(c - '0'));
  return value;
}

Extended scanned(const std::string& text) {
  NumberScanner scanner;
  for (char c : text) {
    EXPECT_EQ(scanner.feed(static_cast<unsigned char>(c)), NumberScanner::Step::take) << text;
  }
  EXPECT_EQ(scanner.feed(tempconv::streams::kEnd), NumberScanner::Step::done) << text;
  return scanner.number().digit_value;
}

void expect_same_digit_value(const std::string& digits, const std::string& text) {
  const Extended expected = folded(digits);
  const Extended got = scanned(text);
  EXPECT_EQ(got.exponent(), expected.exponent()) << text;
  EXPECT_EQ(got.significand(), expected.significand())
      << text << std::hex << ": 0x" << got.significand() << " instead of 0x" << expected.significand();
}

TEST_F(FastReadReal, DigitValueIsTheExtendedFoldAcrossTheIntegerRange) {
  // Around 2^64: the last value kept as an integer, 2^64 - 1, 2^64, and
  // values past it that round; then leading zeros and long fractions.
  for (const std::string digits :
       {"18446744073709551609", "18446744073709551610", "18446744073709551615", "18446744073709551616",
        "18446744073709551617", "18446744073709551625", "184467440737095516150", "99999999999999999999",
        "0000000000000000000000000000012", "1", "0", "123456789012345678901234567890"}) {
    expect_same_digit_value(digits, digits);
  }
  expect_same_digit_value("184467440737095516170", "1844674407370.95516170");
  std::mt19937 random(5);
  std::uniform_int_distribution<int> length(1, 30);
  std::uniform_int_distribution<int> digit(0, 9);
  for (int i = 0; i < 20000; ++i) {
    std::string digits;
    const int n = length(random);
    for (int k = 0; k < n; ++k) digits += static_cast<char>('0' + digit(random));
    std::string text = digits;
    text.insert(static_cast<std::size_t>(i) % (digits.size() + 1), ".");
    expect_same_digit_value(digits, text);
  }
}

TEST_F(FastReadReal, ErrorConditionPendingAtTheFirstDigitIsAnOverflow) {
  // An overflow raised before the number and never cleared: the first fold
  // reports it, as a fold in extended precision followed by the flag test would.
  Extended huge = Extended::from_parts(false, 16383, ~std::uint64_t{0});
  huge = huge * Extended::from_uint(2);
  huge.settle();
  NumberScanner scanner;
  EXPECT_EQ(scanner.feed('-'), NumberScanner::Step::take);
  EXPECT_EQ(scanner.feed('7'), NumberScanner::Step::overflow);
  Extended::clear();
  NumberScanner after_clear;
  EXPECT_EQ(after_clear.feed('7'), NumberScanner::Step::take);
}

}  // namespace
