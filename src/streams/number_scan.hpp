// Reading a number: the scanner and the conversion, as pure functions over
// characters and values. No I/O here; read_real (streams.hpp) feeds the
// scanner from cin.
//
// Grammar (c is a byte, or kEnd at the end of the input):
//   number   = [sign] digits ["." [digits]] [exponent]
//            | [sign] "." digits [exponent]
//   exponent = ("e" | "E") [sign] digits
// A character that ends the scan is looked at, not consumed. A failed scan
// keeps what it consumed: "--5" consumes one "-", "5e" consumes the "e".
//
// The digits, decimal point ignored, form the digit value, folded in
// extended precision (value x 10, rounded; + digit, rounded). The exponent
// value stops growing at 49320, the decimal exponent (exponent value, signed,
// minus the number of fraction digits) is kept within -493200..493200, and
// every counter saturates, so inputs of any length take constant memory.
// These limits, the window and the pre-scaling of decimal_to_extended are
// this program's reading rules, kept as they are on purpose (number_scan.cpp
// gives their derivation and what they make of some texts).
//
// Examples, as stored into a float by store_single:
//   "37"                    -> 0x42140000
//   "9.087750911712646484"  -> 0x4111676E   (extended value on the midpoint; ties to even)
//   "1e39"                  -> 0x7F7FFFFF   range error
//   "1e-40"                 -> 0x000116C2   (subnormal)
//   "1e-307"                -> 0x00000000   range error (pre-scaled, then out of the window)
#pragma once

#include <cstdint>

#include "fpu/extended.hpp"

namespace tempconv::streams {

inline constexpr int kEnd = -1;

// What a scanned number amounts to before conversion.
struct DecimalNumber {
  fpu::Extended digit_value;
  std::int32_t decimal_exponent = 0;
  bool minus = false;
};

class NumberScanner {
 public:
  enum class Step {
    take,      // consume c and feed the next character
    done,      // the number ended before c; c is not consumed
    fail,      // no number; c is not consumed
    overflow,  // consume c; folding it raised a trapping condition
  };

  // Feeds the next character (a byte 0..255, or kEnd).
  Step feed(int c) {
    // Inline, the common case: one more digit of the mantissa while the digit
    // value is an integer that the fold keeps exact.
    const auto digit = static_cast<unsigned>(c - '0');
    if (digit <= 9 && fold_ == Fold::exact_integer && integer_digit_value_ <= kLargestExactFold &&
        (state_ == State::integer || state_ == State::fraction)) {
      if (state_ == State::fraction && fraction_count_ < kFractionCountLimit) ++fraction_count_;
      integer_digit_value_ = integer_digit_value_ * 10 + digit;
      return Step::take;
    }
    return feed_any(c);
  }

  // Valid after Step::done.
  DecimalNumber number() const;

 private:
  enum class State { start, after_sign, integer, point_first, fraction, exponent_mark, exponent_sign, exponent_digits };

  // Digit values up to this fold exactly: 10 x 1844674407370955160 + 9 is
  // 18446744073709551609, just under 2^64, and every integer below 2^64 is
  // exact in extended precision. (floor((2^64 - 1 - 9) / 10).)
  static constexpr std::uint64_t kLargestExactFold = 1844674407370955160u;
  // Far beyond the decimal exponent limit plus the largest exponent value, so a
  // saturated count still clamps the decimal exponent to the same end.
  static constexpr std::int32_t kFractionCountLimit = 1'000'000'000;

  Step feed_any(int c);
  Step fold_digit(int digit);
  Step digit_into_fraction(int digit);

  State state_ = State::start;
  // How digits are folded. The digit value is held as an exact integer while
  // it is below 2^64, in extended precision from the first fold that would
  // leave that range. Integer folds raise nothing, so the conditions read at
  // the first fold are what every later one would read: they are read once,
  // on the way from `first` to `exact_integer`.
  enum class Fold { first, exact_integer, extended };
  Fold fold_ = Fold::first;
  std::uint64_t integer_digit_value_ = 0;
  fpu::Extended digit_value_{};
  std::int32_t fraction_count_ = 0;
  std::int32_t exponent_value_ = 0;
  bool minus_ = false;
  bool exponent_minus_ = false;
};

// The largest values of the formats, exactly.
// 2^128 - 2^104 (0x7F7FFFFF) and 2^1024 - 2^971.
inline constexpr float kFloatMax = 0x1.fffffep+127f;
inline constexpr double kDoubleMax = 0x1.fffffffffffffp+1023;

struct Converted {
  fpu::Extended value;
  bool range_error = false;
};

// The decimal number as one extended value (pre-scaling, the window of
// decimal exponents -307..308, powers of ten in double precision).
Converted decimal_to_extended(const DecimalNumber& number);

// 10^2466 rounded to a 53-bit significand, in extended precision: the
// divisor of the pre-scaling, 0x1.d5671024f7996p+8191.
fpu::Extended prescale_divisor();

// 10^n for 0 <= n <= 308 as binary powering forms it (from t = 1, B = 10:
// t = t x B for each set bit of n from the lowest, B = B x B between them),
// each product rounded to extended, then to double; taken from a table.
//   power_of_ten(22) == 1e22 exactly;  power_of_ten(23) == 0x1.52d02c7e14af6p+76
double power_of_ten(int n);

struct Stored {
  float value;
  bool range_error = false;
};

// The extended value into a float: clamped to +-kFloatMax beyond it (range
// error), otherwise rounded once to single precision, subnormals included.
Stored store_single(fpu::Extended value);

// The whole path from a scanned number to the stored float.
Stored convert_number(const DecimalNumber& number);

}  // namespace tempconv::streams
