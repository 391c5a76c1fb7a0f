// Writing a number: the text of a float at a stream precision, as a pure
// function (no I/O, no allocation).
//
// The value is widened exactly to extended precision and scaled by a power of
// ten chosen from its binary exponent; the text has `precision` digits after
// the point (6 when precision <= 0) with trailing zeros and a trailing point
// removed. Plain notation for zero and for 10^-4 <= |v| < 2^24, exponent
// notation ("1.677722e+07") otherwise. Rounding adds the half-unit H[k]
// (number_tables.hpp) in extended precision, so exact ties go whichever way
// its stored double takes them.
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

}  // namespace tempconv::streams
