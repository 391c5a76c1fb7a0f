// Extended precision in software, for machines whose `long double` is not
// the x87 format: the contract of extended_contract.hpp computed with
// integer arithmetic.
//
// A value is held as its 80-bit encoding. Each operation decodes its
// operands, computes the exact result with integer arithmetic and rounds it
// once, carries and ties exactly as the x87 unit does; encodings the x87
// refuses are classified on decoding and give its invalid-operation result.
//
// Conditions are sticky in one word per thread, in the bit layout of the x87
// status word (conditions.hpp). Every operation has taken effect when it
// returns, so settle() has nothing to do.
#pragma once

#include <cstdint>

#include "fpu/conditions.hpp"
#include "fpu/extended_contract.hpp"

namespace tempconv::fpu {

// An encoding as the software type computes with it: the sign and the
// biased exponent in the low 16 bits of sign_exponent, and the significand.
struct SoftEncoding {
  unsigned sign_exponent;
  std::uint64_t significand;
};

class SoftExtended {
 public:
  constexpr SoftExtended() = default;

  static SoftExtended widen(float f);
  static SoftExtended widen(double d);
  static SoftExtended from_uint(std::uint32_t u);
  static SoftExtended from_parts(bool negative, int exponent, std::uint64_t significand);

  friend SoftExtended operator+(SoftExtended a, SoftExtended b) { return add(a, b, false); }
  friend SoftExtended operator-(SoftExtended a, SoftExtended b) { return add(a, b, true); }
  friend SoftExtended operator*(SoftExtended a, SoftExtended b) { return multiply(a, b); }
  friend SoftExtended operator/(SoftExtended a, SoftExtended b) { return divide(a, b); }
  // fchs: the sign bit flipped.
  SoftExtended operator-() const { return SoftExtended({sign_exponent_ ^ 0x8000u, significand_}); }

  // == as fucomi, the orderings as fcomi.
  friend bool operator==(SoftExtended a, SoftExtended b);
  friend bool operator<(SoftExtended a, SoftExtended b);
  friend bool operator<=(SoftExtended a, SoftExtended b);
  friend bool operator>(SoftExtended a, SoftExtended b);
  friend bool operator>=(SoftExtended a, SoftExtended b);

  float to_float() const;
  double to_double() const;

  std::uint32_t truncate() const;

  void settle() {}

  bool sign_bit() const { return (sign_exponent_ & 0x8000u) != 0; }
  int exponent() const { return (sign_exponent_ & 0x7FFF) - kExponentBias; }
  std::uint64_t significand() const { return significand_; }

  static unsigned raised();
  static void clear();

 private:
  // Keeps the low 16 bits of e.sign_exponent, as the x87 encoding does.
  constexpr explicit SoftExtended(SoftEncoding e)
      : sign_exponent_(static_cast<std::uint16_t>(e.sign_exponent)), significand_(e.significand) {}
  constexpr SoftEncoding encoding() const { return {sign_exponent_, significand_}; }

  static SoftExtended add(SoftExtended a, SoftExtended b, bool subtract);
  static SoftExtended multiply(SoftExtended a, SoftExtended b);
  static SoftExtended divide(SoftExtended a, SoftExtended b);

  std::uint16_t sign_exponent_ = 0;
  std::uint64_t significand_ = 0;
};

static_assert(ExtendedArithmetic<SoftExtended>);

}  // namespace tempconv::fpu
