// Extended precision in software: the 80-bit x87 format computed with
// integer arithmetic, for machines whose `long double` is something else.
//
// A value is held as its 80-bit encoding (sign and 15-bit biased exponent,
// 64-bit significand with an explicit integer bit), and every operation gives
// the encoding and the conditions that the x87 unit gives under the program's
// settings (64-bit precision, to nearest with ties to even, every condition
// masked). Each operation computes its exact result and rounds it once:
//
//   from_uint(1) / from_uint(3)         == 0x1.5555555555555556p-2   (ties and
//                                          carries exactly as the x87 rounds)
//   widen(0x1p-149f)                    exact, raises kDenormal
//   from_parts(false, 16383, ~0ull) * from_uint(2)
//                                       +infinity, raises kOverflow | kInexact
//   from_parts(false, -16382, 1ull << 63) / from_uint(3)
//                                       an extended subnormal,
//                                       raises kUnderflow | kInexact
//   (widen(0x1.000002p0f) + widen(0x1p-24f)).to_float()
//                                       == 0x1.000004p0f (a tie, to even), the
//                                          sum exact, the store kInexact
//
// The same holds for the encodings the x87 refuses: an unnormal, a
// pseudo-infinity or a pseudo-NaN is an invalid operand (kInvalid, and the
// negative quiet NaN "indefinite" as result). NaN operands propagate as on the
// x87: the one with the larger significand, made quiet.
//
// Conditions are sticky in one word, the state of this software unit, in the
// bit layout of the x87 status word (conditions.hpp); raised() reads it and
// clear() empties it. Underflow is raised, as the x87 does with underflow
// masked, for a result that is tiny after rounding and inexact.
#pragma once

#include <cstdint>

#include "fpu/conditions.hpp"

namespace tempconv::fpu {

class SoftExtended {
 public:
  constexpr SoftExtended() = default;

  // Exact widenings; a subnormal argument raises kDenormal, a signalling NaN
  // kInvalid.
  static SoftExtended widen(float f);
  static SoftExtended widen(double d);
  static SoftExtended from_uint(std::uint32_t u);
  // sign * significand * 2^(exponent - 63); significand has its top bit set or is 0.
  static SoftExtended from_parts(bool negative, int exponent, std::uint64_t significand);

  friend SoftExtended operator+(SoftExtended a, SoftExtended b) { return add(a, b, false); }
  friend SoftExtended operator-(SoftExtended a, SoftExtended b) { return add(a, b, true); }
  friend SoftExtended operator*(SoftExtended a, SoftExtended b) { return multiply(a, b); }
  friend SoftExtended operator/(SoftExtended a, SoftExtended b) { return divide(a, b); }
  // Flips the sign bit only, raising nothing, as fchs does.
  SoftExtended operator-() const { return SoftExtended(sign_exponent_ ^ 0x8000u, significand_); }

  // Comparisons as the x87 makes them for C++ operators: == is quiet
  // (fucomi: kInvalid only for a signalling NaN), the orderings signal
  // (fcomi: kInvalid for any NaN). Ordered operands raise nothing but
  // kDenormal for a subnormal one.
  friend bool operator==(SoftExtended a, SoftExtended b);
  friend bool operator<(SoftExtended a, SoftExtended b);
  friend bool operator<=(SoftExtended a, SoftExtended b);
  friend bool operator>(SoftExtended a, SoftExtended b) { return b < a; }
  friend bool operator>=(SoftExtended a, SoftExtended b) { return b <= a; }

  // One rounding to the narrower format, subnormal results and overflow to
  // infinity included.
  float to_float() const;
  double to_double() const;

  // The integer part of a value in [0, 2^32), rounded toward zero; kInexact
  // when a fraction is dropped.
  std::uint32_t truncate() const;

  // Every operation has taken effect when it returns; nothing to force.
  void settle() {}

  // Sign, biased exponent and significand of the 80-bit encoding.
  bool sign_bit() const { return (sign_exponent_ & 0x8000u) != 0; }
  int biased_exponent() const { return sign_exponent_ & 0x7FFF; }
  std::uint64_t significand() const { return significand_; }

  static unsigned raised();
  static void clear();

 private:
  constexpr SoftExtended(unsigned sign_exponent, std::uint64_t significand)
      : sign_exponent_(static_cast<std::uint16_t>(sign_exponent)), significand_(significand) {}

  static SoftExtended add(SoftExtended a, SoftExtended b, bool subtract);
  static SoftExtended multiply(SoftExtended a, SoftExtended b);
  static SoftExtended divide(SoftExtended a, SoftExtended b);

  std::uint16_t sign_exponent_ = 0;
  std::uint64_t significand_ = 0;
};

}  // namespace tempconv::fpu
