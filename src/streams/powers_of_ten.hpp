// The two tables of powers of ten, one for each way of scaling a number.
// Both hold what binary powering gives (from P = 1, B = 10: P = P x B for
// each set bit of n from the lowest, B = B x B between them), with each
// product rounded; they differ in the precision the products are held in:
//   - reading scales by powers held in double: each product rounded to
//     extended, then to double (double_power_of_ten), exact up to 10^22;
//   - writing scales by powers held in extended: each product rounded to 64
//     bits (extended_power_of_ten), exact up to 10^27.
// The values are the program's own, kept as they are on purpose: they are
// not to be replaced by correctly rounded powers. tools/print_tables.cpp
// prints both tables from exact integer arithmetic, and a test compares its
// text with this folder's.
#pragma once

#include <cstdint>

#include "fpu/extended.hpp"
#include "sys/assertion.hpp"

namespace tempconv::streams {

// 10^308 < 1.8 x 10^308 < 10^309: the largest power of ten that is a
// finite double.
inline constexpr int kLargestDoublePower = 308;
// 44, the largest |e| of a decimal exponent estimate of any float (a
// subnormal one, in format_real).
inline constexpr int kLargestExtendedPower = 44;

// The tables (powers_of_ten.cpp). The look-ups below are inline, so that
// scaling by a power costs the routines one load, as it would with the table
// beside them.
extern const double kDoublePowersOfTen[kLargestDoublePower + 1];
// An extended value as exponent and significand: significand x 2^(exponent - 63).
struct PowerBits {
  int exponent;
  std::uint64_t significand;
};
extern const PowerBits kExtendedPowersOfTen[kLargestExtendedPower + 1];

// 10^n for 0 <= n <= 308, held in double. Up to 10^22 the powers are exact.
//   double_power_of_ten(22) == 1e22 exactly;  double_power_of_ten(23) == 0x1.52d02c7e14af6p+76
inline double double_power_of_ten(int n) {
  TEMPCONV_ASSERT(n >= 0 && n <= kLargestDoublePower);
  return kDoublePowersOfTen[n];
}

// 10^n for 0 <= n <= 44, held in extended. Up to 10^27 the powers are exact.
//   extended_power_of_ten(3)  == 1000 exactly
//   extended_power_of_ten(28) == 10^28 rounded to 64 bits: 0x8.1f3978f8940984p+90
inline fpu::Extended extended_power_of_ten(int n) {
  TEMPCONV_ASSERT(n >= 0 && n <= kLargestExtendedPower);
  const PowerBits& bits = kExtendedPowersOfTen[n];
  return fpu::Extended::from_parts(false, bits.exponent, bits.significand);
}

}  // namespace tempconv::streams
