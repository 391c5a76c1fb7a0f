// 10^n in double precision by binary powering, written out step by step:
// the yardstick for the table that number reading takes its powers from.
// From t = 1, B = 10 and m = n: while m > 0, t = t x B when m is odd,
// m = m / 2, and B = B x B while m is still above 0; each product rounded to
// extended precision, then to double.
//   reference_double_power_of_ten(3)   == 1000
//   reference_double_power_of_ten(308) == 0x1.1ccf385ebc8a3p+1023
#pragma once

#include "fpu/extended.hpp"

namespace tempconv::reference {

inline double reference_double_power_of_ten(int n) {
  using fpu::Extended;
  double t = 1.0;
  double base = 10.0;
  for (int m = n; m > 0;) {
    if (m % 2 == 1) t = (Extended::widen(t) * Extended::widen(base)).to_double();
    m /= 2;
    if (m > 0) base = (Extended::widen(base) * Extended::widen(base)).to_double();
  }
  return t;
}

}  // namespace tempconv::reference
