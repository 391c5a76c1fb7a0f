// From a scanned number to the stored float (decimal_to_binary.hpp).
#include "streams/decimal_to_binary.hpp"

#include "streams/number_tables.hpp"

namespace tempconv::streams {

using fpu::Extended;

namespace {

// The scaling window: decimal exponents n with -307 <= n <= 308 are applied
// as one multiplication or division by 10^|n|, a finite double for every
// |n| <= 308 (10^308 < 1.8 x 10^308 < 10^309), taken from double_power_of_ten.
// Outside it the value is zero or too large, with the rules of
// decimal_to_extended:
//   "1e-306"  reads as zero, no range error (a tiny value, rounded to zero);
//   "1e-307"  reads as zero with a range error (pre-scaled, then out of the
//             window above it).
constexpr std::int32_t kWindowLowest = -307;
constexpr std::int32_t kWindowHighest = 308;
static_assert(kWindowHighest == kLargestDoublePower && -kWindowLowest <= kLargestDoublePower);

// A decimal exponent of -307 or less is first pre-scaled: the digit value is
// divided by 10^2466 (prescale_divisor, number_tables.hpp) and 2466 is added
// to the exponent.
// 2466 is floor(8192 x log10(2)), so 10^2466 lies just under 2^8192: the
// division takes the digit value down by about 2^8192, half the span of the
// extended exponents, so that a digit value of thousands of digits meets the
// window with an exponent it can be scaled by.
constexpr std::int32_t kPrescaleFrom = -307;
constexpr std::int32_t kPrescaleExponent = 2466;

}  // namespace

namespace {

// The two steps of convert_number (the first also decimal_to_extended's body),
// compiled into it, so that the extended values pass between the
// steps in registers rather than through the results in memory.
inline Converted to_extended(const DecimalNumber& number) {
  const Extended zero = Extended::from_uint(0);
  Extended digits = number.digit_value;
  std::int32_t n = number.decimal_exponent;
  bool prescaled = false;
  if (n <= kPrescaleFrom) {
    digits = digits / prescale_divisor();
    n += kPrescaleExponent;
    prescaled = true;
  }

  // The value and its range error as plain variables, the result made at
  // the end: a result assigned in parts would be kept in memory.
  Extended value = zero;
  bool range_error = false;
  bool too_large = false;
  if (n < kWindowLowest) {
    range_error = true;
  } else if (n > kWindowHighest) {
    if (prescaled) {
      range_error = true;
    } else if (!(digits == zero)) {
      too_large = true;
    }
  } else if (n == 0) {
    value = digits;
  } else {
    const Extended t = Extended::widen(double_power_of_ten(n < 0 ? -n : n));
    if (n < 0) {
      value = digits / t;
    } else if (digits <= Extended::from_uint(1)) {
      value = digits * t;
    } else if (Extended::widen(kDoubleMax) / digits < t) {
      too_large = true;
    } else {
      value = digits * t;
    }
  }
  if (too_large) {
    value = Extended::widen(kDoubleMax);
    range_error = true;
  }
  if (number.minus) value = -value;
  return Converted{value, range_error};
}

inline Stored to_single(Extended value) {
  const Extended largest = Extended::widen(kFloatMax);
  if (value > largest) return Stored{kFloatMax, true};
  if (value < -largest) return Stored{-kFloatMax, true};
  return Stored{value.to_float(), false};
}

}  // namespace

Converted decimal_to_extended(const DecimalNumber& number) { return to_extended(number); }

Stored convert_number(const DecimalNumber& number) {
  const Converted converted = to_extended(number);
  Stored stored = to_single(converted.value);
  stored.range_error = stored.range_error || converted.range_error;
  return stored;
}

}  // namespace tempconv::streams
