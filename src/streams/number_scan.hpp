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
//
// Examples, as stored into a float by store_single:
//   "37"                    -> 0x42140000
//   "9.087750911712646484"  -> 0x4111676E   (extended value on the midpoint; ties to even)
//   "1e39"                  -> 0x7F7FFFFF   range error
//   "1e-40"                 -> 0x000116C2   (subnormal)
//   "1e-307"                -> 0x00000000   range error (pre-scaled, then out of the window)
#pragma once

#include <cstdint>

#include "extended.hpp"

namespace tempconv::streams {

using fpu::Extended;

inline constexpr int kEnd = -1;

// What a scanned number amounts to before conversion.
struct DecimalNumber {
  Extended digit_value;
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
  Step feed(int c);

  // Valid after Step::done.
  DecimalNumber number() const;

 private:
  enum class State { start, after_sign, integer, point_first, fraction, exponent_mark, exponent_sign, exponent_digits };

  Step fold_digit(int digit);
  Step digit_into_fraction(int digit);

  State state_ = State::start;
  Extended digit_value_{};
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
  Extended value;
  bool range_error = false;
};

// The decimal number as one extended value (pre-scaling, the window of
// decimal exponents -307..308, powers of ten in double precision).
Converted decimal_to_extended(const DecimalNumber& number);

// 10^n for 0 <= n <= 308 by binary powering: each product rounded to
// extended, then to double.
double power_of_ten(int n);

struct Stored {
  float value;
  bool range_error = false;
};

// The extended value into a float: clamped to +-kFloatMax beyond it (range
// error), otherwise rounded once to single precision, subnormals included.
Stored store_single(Extended value);

// The whole path from a scanned number to the stored float.
Stored convert_number(const DecimalNumber& number);

}  // namespace tempconv::streams
