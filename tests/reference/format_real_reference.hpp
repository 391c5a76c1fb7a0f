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
// while odd; returned as the sign, biased exponent and significand bits.
struct Bits80 {
  int biased_exponent;
  unsigned long long significand;
};
Bits80 reference_power_of_ten(int n);

}  // namespace tempconv::reference
