// The computed tables of the two number routines, and their look-ups.
//
// The values are defined in number_tables.cpp, which tools/print_tables.cpp
// writes whole from exact integer arithmetic (print_tables --write
// src/streams/number_tables.cpp); the test tables_are_as_their_printer_prints
// compares the committed file with the printer's output byte for byte.
//
// They are this program's own values, not correctly rounded ones: each is
// what its computation below gives, in the precision stated, and reading and
// writing depend on exactly these bits (which way an exact tie is written,
// what a text of many digits reads as). They stay as they are; a correctly
// rounded or more precise value would change what the program reads and
// writes.
//   - Powers of ten for reading, held in double: binary powering from P = 1,
//     B = 10 (P = P x B for each set bit of n from the lowest, B = B x B
//     between them), each product rounded to extended, then to double.
//     Exact up to 10^22.
//   - Powers of ten for writing, held in extended: the same powering, each
//     product rounded to 64 bits. Exact up to 10^27.
//   - The half-units of format_real's rounding: 5 x 10^-(k+1) rounded to the
//     nearest double. Only H[0] = 1/2 is exact.
//   - The divisor of read_real's pre-scaling: 10^2466 rounded to 53 bits,
//     held in extended (its exponent lies beyond the double range).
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
// H[k] for 0 <= k <= 20: plain notation rounds at k = e + p, up to 10 + 10.
inline constexpr int kHalfUnits = 21;

// An extended value as exponent and significand: significand x 2^(exponent - 63).
struct PowerBits {
  int exponent;
  std::uint64_t significand;
};

extern const double kDoublePowersOfTen[kLargestDoublePower + 1];
extern const PowerBits kExtendedPowersOfTen[kLargestExtendedPower + 1];
extern const double kHalfUnit[kHalfUnits];
extern const PowerBits kPrescaleDivisor;

// 10^n for 0 <= n <= 308, held in double.
//   double_power_of_ten(22) == 1e22 exactly;  double_power_of_ten(23) == 0x1.52d02c7e14af6p+76
inline double double_power_of_ten(int n) {
  TEMPCONV_ASSERT(n >= 0 && n <= kLargestDoublePower);
  return kDoublePowersOfTen[n];
}

// 10^n for 0 <= n <= 44, held in extended.
//   extended_power_of_ten(3)  == 1000 exactly
//   extended_power_of_ten(28) == 10^28 rounded to 64 bits: 0x8.1f3978f8940984p+90
inline fpu::Extended extended_power_of_ten(int n) {
  TEMPCONV_ASSERT(n >= 0 && n <= kLargestExtendedPower);
  const PowerBits& bits = kExtendedPowersOfTen[n];
  return fpu::Extended::from_parts(false, bits.exponent, bits.significand);
}

// The half-unit H[k] that format_real's rounding adds at index k.
//   half_unit(0) == 0.5
//   half_unit(2) == 0x1.47ae147ae147bp-8  (just above 0.005)
//   half_unit(6) == 0x1.0c6f7a0b5ed8dp-21 (just below 0.0000005)
inline double half_unit(int k) {
  TEMPCONV_ASSERT(k >= 0 && k < kHalfUnits);
  return kHalfUnit[k];
}

// The divisor of the pre-scaling, 0x1.d5671024f7996p+8191.
inline fpu::Extended prescale_divisor() {
  return fpu::Extended::from_parts(false, kPrescaleDivisor.exponent, kPrescaleDivisor.significand);
}

}  // namespace tempconv::streams
