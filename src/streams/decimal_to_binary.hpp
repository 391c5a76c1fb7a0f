// From a scanned decimal number (digit value and decimal exponent) to the
// float that read_real stores, as pure functions: the pre-scaling of very
// small exponents, the window of exponents scaled by one power of ten, the
// too-large test, and the store into single precision (decimal_to_binary.cpp
// gives the window and the pre-scaling and what they make of some texts).
//
// Examples, the text's number as stored into a float by convert_number:
//   "37"                    -> 0x42140000
//   "9.087750911712646484"  -> 0x4111676E   (extended value on the midpoint; ties to even)
//   "1e39"                  -> 0x7F7FFFFF   range error
//   "1e-40"                 -> 0x000116C2   (subnormal)
//   "1e-307"                -> 0x00000000   range error (pre-scaled, then out of the window)
#pragma once

#include <cstdint>

#include "fpu/extended.hpp"

namespace tempconv::streams {

// What a scanned number amounts to before conversion: its value is
// digit_value x 10^decimal_exponent, negated when `minus`.
struct DecimalNumber {
  fpu::Extended digit_value;
  std::int32_t decimal_exponent = 0;
  bool minus = false;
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

struct Stored {
  float value;
  bool range_error = false;
};

// The whole path from a scanned number to the stored float: the extended
// value clamped to +-kFloatMax beyond it (range error), otherwise rounded
// once to single precision, subnormals included.
Stored convert_number(const DecimalNumber& number);

}  // namespace tempconv::streams
