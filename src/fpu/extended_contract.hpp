// The contract of the program's extended-precision type, stated once.
//
// Two types keep it: X87Extended, the x87 unit's 80-bit `long double`, and
// SoftExtended, the same format computed with integer arithmetic for
// machines without that unit. Each header checks its type against the
// concept below (static_assert); fpu::Extended (extended.hpp) is the one the
// build chose, and it is the only one the rest of the program names. What
// follows holds for both, bit for bit and condition for condition; their
// headers say only how they get there.
//
// The format: a sign, a 15-bit exponent biased by kExponentBias and a 64-bit
// significand with an explicit integer bit. A normal value is
// significand x 2^(exponent - 63) with the top bit of the significand set,
// for exponents -16382..16383; the largest is about 1.19 x 10^4932. A value
// is passed by copy, and E{} is +0.
//
// Rounding. Every result is rounded at most once, at the operation that
// produces it, so each rounding of the program is visible where it is
// written:
//   a + b, a - b, a * b, a / b  the exact result rounded once to 64
//                               significant bits, to nearest, ties to even
//                               (the x87 does so under the settings that
//                               fp_environment establishes);
//   x.to_float(), x.to_double() one rounding to the narrower format, to
//                               nearest, ties to even, subnormal results and
//                               overflow to infinity included;
//   widen(float), widen(double), from_uint(), -x, from_parts()
//                               exact;
//   x.truncate()                the integer part of a value in [0, 2^32),
//                               rounded toward zero.
//
// Conditions. Every operation raises the conditions (conditions.hpp) that
// the x87 unit raises for it with every condition masked, and delivers the
// default result: infinity on overflow, the negative quiet NaN
// "indefinite" for an invalid operation, a subnormal or zero on underflow.
//   - kInexact for any result that was rounded (truncate(): a dropped
//     fraction);
//   - kUnderflow for a result that is tiny after rounding and inexact;
//   - kOverflow (with kInexact) for a result beyond the largest finite one;
//   - kDenormal for a subnormal operand, and for widening a subnormal;
//   - kInvalid for inf - inf, 0 x inf, 0 / 0, inf / inf, a signalling NaN
//     operand, and the encodings the x87 refuses (unnormals,
//     pseudo-infinities, pseudo-NaNs); kDivideByZero for a finite non-zero
//     value divided by zero;
//   - -x flips the sign bit and raises nothing; from_parts() raises nothing;
//   - a == b is quiet (kInvalid only for a signalling NaN); a < b, a <= b,
//     a > b, a >= b signal (kInvalid for any NaN). Ordered operands raise
//     nothing but kDenormal for a subnormal one. The program never compares
//     a NaN.
// NaN operands propagate as on the x87: the one with the larger
// significand, made quiet. Conditions are sticky: E::raised() gives every
// condition raised since the last E::clear(). x.settle() makes the
// operations that gave x take effect before whatever follows, so that a
// raised() after it sees their conditions; it changes nothing else.
//
// Parts. x.sign_bit(), x.exponent() and x.significand() are the fields of
// the encoding, the exponent without its bias, as from_parts() takes them:
// from_parts(negative, exponent, significand) is the encoding with that
// sign, exponent + kExponentBias as its biased exponent and that
// significand, or a zero of that sign when the significand is 0. So
// from_parts(x.sign_bit(), x.exponent(), x.significand()) is x again for
// both zeros and every encoding with a non-zero significand. Zeros and
// subnormals (biased exponent 0) have the exponent -16383, although a
// subnormal's value is significand x 2^(-16382 - 63); infinities and NaNs
// have 16384.
//
// Worked examples (tests/test_extended_soft.cpp runs each on both types):
//   from_uint(1) / from_uint(3)
//       == from_parts(false, -2, 0xAAAAAAAAAAAAAAAB), kInexact: 1/3 is
//       0x0.5555..., 64 bits of 1010... and then 1010..., above the half,
//       so rounded up;
//   from_uint(1) + from_parts(false, -64, 1ull << 63) == from_uint(1),
//       kInexact: 1 + 2^-64 is a tie, and 1 is the even neighbour;
//   widen(0x1p-149f): exponent() -149, significand() 2^63, raises
//       kDenormal: exact, and normal in extended precision;
//   from_parts(false, 16383, ~0ull) * from_uint(2): +infinity,
//       kOverflow | kInexact;
//   from_parts(false, -16382, 1ull << 63) / from_uint(3): the subnormal
//       with significand 0x2AAAAAAAAAAAAAAB, kUnderflow | kInexact;
//   (widen(0x1.000002p0f) + widen(0x1p-24f)).to_float() == 0x1.000004p0f:
//       the sum is exact and raises nothing, the store meets a tie and
//       rounds to even, kInexact;
//   widen(2.75).truncate() == 2, kInexact;
//   from_uint(0) / from_uint(0): indefinite (sign set, exponent 16384,
//       significand 0xC000000000000000), kInvalid.
#pragma once

#include <concepts>
#include <cstdint>
#include <type_traits>

namespace tempconv::fpu {

// The biased exponent of 1.0, for code that handles encodings as bits.
inline constexpr int kExponentBias = 16383;

template <class E>
concept ExtendedArithmetic = std::semiregular<E> && std::is_trivially_copyable_v<E> &&
    requires(E x, const E a, const E b, float f, double d, std::uint32_t u, bool negative, int exponent,
             std::uint64_t significand) {
  { E::widen(f) } -> std::same_as<E>;
  { E::widen(d) } -> std::same_as<E>;
  { E::from_uint(u) } -> std::same_as<E>;
  { E::from_parts(negative, exponent, significand) } -> std::same_as<E>;
  { a + b } -> std::same_as<E>;
  { a - b } -> std::same_as<E>;
  { a* b } -> std::same_as<E>;
  { a / b } -> std::same_as<E>;
  { -a } -> std::same_as<E>;
  { a == b } -> std::same_as<bool>;
  { a < b } -> std::same_as<bool>;
  { a <= b } -> std::same_as<bool>;
  { a > b } -> std::same_as<bool>;
  { a >= b } -> std::same_as<bool>;
  { a.to_float() } -> std::same_as<float>;
  { a.to_double() } -> std::same_as<double>;
  { a.truncate() } -> std::same_as<std::uint32_t>;
  { x.settle() } -> std::same_as<void>;
  { a.sign_bit() } -> std::same_as<bool>;
  { a.exponent() } -> std::same_as<int>;
  { a.significand() } -> std::same_as<std::uint64_t>;
  { E::raised() } -> std::same_as<unsigned>;
  { E::clear() } -> std::same_as<void>;
};

}  // namespace tempconv::fpu
