// format_real written the slow, literal way: the powers of ten formed by
// binary powering on every call, each digit taken by truncating the extended
// value from its encoding. It is the yardstick for the fast format_real of
// the program, which must give the same text for every value and precision.
//
//   reference_format_real(98.59999847412109375f, 0).view() == "98.599998"
//   reference_format_real(16777216.0f, 6).view()           == "1.677722e+07"
#pragma once

#include "streams/format_real.hpp"

namespace tempconv::reference {

streams::RealText reference_format_real(float value, int precision);

// 10^n (n >= 0) in extended precision: square while n is even, multiply in
// while odd; returned as the exponent and significand of the encoding.
struct PowerParts {
  int exponent;
  unsigned long long significand;
};
PowerParts reference_power_of_ten(int n);

// The half-unit that rounding adds at index k: 5 x 10^-(k+1) rounded to the
// nearest double, here the C library's correctly rounded reading of the
// text "5e-<k+1>" (strtod), apart from the hexfloat table of the program.
//   reference_half_unit(0) == 0.5
//   reference_half_unit(1) == 0x1.999999999999ap-5
double reference_half_unit(int k);

}  // namespace tempconv::reference
