// Writing a number: the text of a float at a stream precision, as a pure
// function (no I/O, no allocation).
//
// The value is widened exactly to extended precision and scaled by a power of
// ten chosen from its binary exponent; the text has `precision` digits after
// the point (6 when precision <= 0) with trailing zeros and a trailing point
// removed. Plain notation for zero and for 10^-4 <= |v| < 2^24, exponent
// notation ("1.677722e+07") otherwise. Rounding adds the half-unit H[k] in
// extended precision; the table holds 5 x 10^-(k+1) rounded to double, so
// exact ties go whichever way those stored values take them.
//
//   212                 -> "212"
//   98.59999847412109375 -> "98.599998"
//   0.0078125           -> "0.007813"    (tie, goes up)
//   0.0234375           -> "0.023437"    (tie, goes down)
//   12345678            -> "12345678"
//   16777216            -> "1.677722e+07"
//   123456792           -> "1.234567e+08" (estimate one short: rounded at the 7th decimal, then cut)
//   0x38D1B717 (~1e-4)  -> "1e-04"
//   -0.0                -> "0"
//
// Values that never reach it from the program (subnormals, infinities, NaN)
// still get a sound text: subnormals by the same steps, "inf", "-inf", "nan".
#pragma once

#include <string_view>

#include "fpu/extended.hpp"

namespace tempconv::streams {

// Precisions above this are written at this one: rounding indexes the
// half-unit table at k = e + p for plain notation, up to 10 + 10 = 20.
inline constexpr int kMaxPrecision = 10;

struct RealText {
  char chars[40];
  unsigned length;
  std::string_view view() const { return {chars, length}; }
};

RealText format_real(float value, int precision);

// The half-unit H[k] that rounding adds at index k, 0 <= k <= 20:
// 5 x 10^-(k+1) rounded to the nearest double, taken from a table. Only
// H[0] = 1/2 is exact; the others lie a little above or below their decimal
// value, and that difference, with the extended sum m + H[k], decides where
// exact ties go. They are the rounding rule of this program, kept as they
// are on purpose: the texts of ties depend on these double values, so they
// are not to be made more precise (64-bit values, exact decimals) nor
// replaced by a tie rule.
//   half_unit(0) == 0.5
//   half_unit(2) == 0x1.47ae147ae147bp-8  (just above 0.005)
//   half_unit(6) == 0x1.0c6f7a0b5ed8dp-21 (just below 0.0000005)
double half_unit(int k);

}  // namespace tempconv::streams
