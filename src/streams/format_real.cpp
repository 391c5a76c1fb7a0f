#include "streams/format_real.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "fpu/bit_cast.hpp"
#include "fpu/extended.hpp"
#include "streams/digit_source.hpp"
#include "streams/powers_of_ten.hpp"
#include "sys/assertion.hpp"

namespace tempconv::streams {

namespace {

using fpu::Extended;

// H[k] = 5 x 10^-(k+1) for 0 <= k <= 20 (see half_unit), each the double
// nearest to the exact quotient 5 / 10^(k+1), printed as a hexfloat (H[0] is
// 1/2 exactly). Only H[2]..H[12] serve the default precision; the others
// serve precisions up to kMaxPrecision. Printed by tools/print_tables.cpp
// from exact integer arithmetic; a test also recomputes every entry from the
// C library's correctly rounded reading of "5e-<k+1>".
constexpr int kHalfUnits = 21;
// clang-format off
constexpr double kHalfUnit[kHalfUnits] = {
    0x1.0000000000000p-1,  0x1.999999999999ap-5,  0x1.47ae147ae147bp-8,  0x1.0624dd2f1a9fcp-11,
    0x1.a36e2eb1c432dp-15, 0x1.4f8b588e368f1p-18, 0x1.0c6f7a0b5ed8dp-21, 0x1.ad7f29abcaf48p-25,
    0x1.5798ee2308c3ap-28, 0x1.12e0be826d695p-31, 0x1.b7cdfd9d7bdbbp-35, 0x1.5fd7fe1796495p-38,
    0x1.19799812dea11p-41, 0x1.c25c268497682p-45, 0x1.6849b86a12b9bp-48, 0x1.203af9ee75616p-51,
    0x1.cd2b297d889bcp-55, 0x1.70ef54646d497p-58, 0x1.2725dd1d243acp-61, 0x1.d83c94fb6d2acp-65,
    0x1.79ca10c924223p-68,
};
// clang-format on
static_assert(kMaxPrecision + kMaxPrecision < kHalfUnits, "plain notation indexes up to e + p with e <= p");

// The binary exponents b of the finite non-zero floats (2^b <= |v| <
// 2^(b+1)): from the smallest subnormal, 2^-149, to the largest binade.
constexpr int kSmallestBinaryExponent = -149;
constexpr int kLargestBinaryExponent = 127;

// The b with 2^b <= |v| < 2^(b+1) of a finite non-zero float, from its
// magnitude bits: for a normal float its exponent field less the float's
// bias, 127; for a subnormal (field 0, value = fraction x 2^-149) the
// position of the fraction's top bit less 149. Taken from the bits rather
// than from the widened extended value (whose exponent() is the same b),
// because the integer path runs beside the widening instead of waiting for
// the x87 register to be stored and read back.
constexpr int binary_exponent(std::uint32_t magnitude) {
  constexpr int kFloatBias = 127;
  constexpr int kFractionBits = 23;
  const int field = static_cast<int>(magnitude >> kFractionBits);
  if (field != 0) return field - kFloatBias;
  return (31 - std::countl_zero(magnitude)) + kSmallestBinaryExponent;
}
static_assert(binary_exponent(0x00000001u) == kSmallestBinaryExponent);
static_assert(binary_exponent(0x00400000u) == -127 && binary_exponent(0x00800000u) == -126);
static_assert(binary_exponent(0x3F800000u) == 0 && binary_exponent(0x7F7FFFFFu) == kLargestBinaryExponent);

// The decimal exponent estimate of a float with binary exponent b:
// trunc(2466 x b / 8192), in integer arithmetic, truncated toward zero.
// 2466 / 8192 = 0.301025390625 is log10(2) = 0.30102999566... cut to 13
// bits, so just under it. For b >= 0 this is floor(b x log10(2)), one short
// of the true decimal exponent where v is at least a power of ten above 2^b
// (10 to 16, 100 to 128, ...: those m land in [10, 20) and rounding brings
// them below 10); for b < 0 it is at most one above it, which the low
// correction (m < 1) takes back. This estimate is the program's own way of
// writing numbers, kept as it is on purpose: where it is one short the
// mantissa is rounded at one more decimal and then cut (123456792 is written
// 1.234567e+08, not 1.234568e+08), so it is not to be replaced by an exact
// decimal exponent.
// Valid for every float's b, -149..127: there the estimate lies in -44..38,
// so both 10^e and 10^-e are in the table of extended_power_of_ten, and
// 2466 x b cannot overflow.
constexpr int decimal_exponent_estimate(int b) {
  TEMPCONV_ASSERT(b >= kSmallestBinaryExponent && b <= kLargestBinaryExponent);
  return 2466 * b / 8192;
}
static_assert(decimal_exponent_estimate(kSmallestBinaryExponent) == -kLargestExtendedPower);
static_assert(decimal_exponent_estimate(kLargestBinaryExponent) == 38);
static_assert(decimal_exponent_estimate(-1) == 0 && decimal_exponent_estimate(-4) == -1);
static_assert(decimal_exponent_estimate(23) == 6 && decimal_exponent_estimate(24) == 7);

}  // namespace

double half_unit(int k) {
  TEMPCONV_ASSERT(k >= 0 && k < kHalfUnits);
  return kHalfUnit[k];
}

namespace {

// Writes the characters from `at` on, holding the place in a register: a
// char store may alias any object, so a length kept in the RealText would
// be loaded and stored again around every character. It is passed and
// returned by value for the same reason.
class TextBuilder {
 public:
  TextBuilder(char* begin, char* end) : at_(begin), end_(end) {}
  void put(char c) {
    TEMPCONV_ASSERT(at_ < end_);
    *at_++ = c;
  }
  void put(std::string_view s) {
    for (char c : s) put(c);
  }
  // Drops trailing zeros after the point, then the point itself; the
  // caller has written a point.
  void trim_fraction() {
    while (at_[-1] == '0') --at_;
    if (at_[-1] == '.') --at_;
  }
  char* at() const { return at_; }

 private:
  char* at_;
  char* end_;
};

// Digits of m (loaded into `digits`) with n = e + 1 before the point and p
// after it, trailing zeros cut. m is zero or lies in [1, 10) here, which
// DigitSource always holds: scaling leaves every float's m in [1, 20), and
// values from 10 on are always rounded and so brought below 10 (their k is
// at least p).
TextBuilder put_digits(TextBuilder out, DigitSource digits, int e, int p) {
  int n = e + 1;
  if (n > 0) {
    for (int i = 0; i < n; ++i) out.put(digits.next());
  } else {
    out.put('0');
  }
  out.put('.');
  for (int i = 0; i < p; ++i) {
    if (n < 0) {
      out.put('0');
      ++n;
    } else {
      out.put(digits.next());
    }
  }
  out.trim_fraction();
  return out;
}

// 10^22 = 2^22 x 5^22 with 5^22 < 2^53: the largest power of ten that a
// double holds exactly.
constexpr int kLargestExactDoublePower = 22;

// 10^n in extended precision, 0 <= n <= 44. Up to 10^22 the power is also
// an exact double, and widening that double gives the same extended value
// with one load, where building it from its parts goes through two stores
// that the load of the 80-bit value cannot take its bytes from directly.
Extended power_of_ten(int n) {
  return n <= kLargestExactDoublePower ? Extended::widen(double_power_of_ten(n)) : extended_power_of_ten(n);
}

}  // namespace

RealText format_real(float value, int precision) {
  const std::uint32_t bits = fpu::bit_cast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  const std::uint32_t magnitude = bits & 0x7FFFFFFFu;
  RealText text{{}, 0};
  TextBuilder out(text.chars, text.chars + sizeof text.chars);
  if (magnitude >= 0x7F800000u) {
    if (magnitude > 0x7F800000u) {
      out.put("nan");
    } else {
      out.put(negative ? "-inf" : "inf");
    }
    text.length = static_cast<unsigned>(out.at() - text.chars);
    return text;
  }

  const int p = precision <= 0 ? 6 : std::min(precision, kMaxPrecision);
  const bool zero = magnitude == 0;
  int e = 0;
  Extended m = Extended::from_uint(0);
  if (!zero) {
    const Extended v = Extended::widen(fpu::bit_cast<float>(magnitude));
    e = decimal_exponent_estimate(binary_exponent(magnitude));
    // (At e == 0 either scaling would give v itself, 10^0 being 1: that
    // case only saves the operation.)
    if (e != 0) {
      const Extended power = power_of_ten(e > 0 ? e : -e);
      m = e > 0 ? v / power : v * power;
    } else {
      m = v;
    }
    if (m < Extended::from_uint(1)) {
      m = m * Extended::from_uint(10);
      e -= 1;
    }
  }

  const bool plain = e >= -4 && e <= p;
  const int k = plain ? e + p : p;
  if (!zero && k >= 0) {
    m = m + Extended::widen(half_unit(k));
    if (m >= Extended::from_uint(10)) {
      m = m / Extended::from_uint(10);
      e += 1;
    }
  }

  DigitSource digits;
  const bool held = digits.load(m);
  TEMPCONV_ASSERT(held);
  if (negative && !zero) out.put('-');
  // Exponent notation writes the mantissa's digits as plain notation with
  // e = 0 (one call, so that put_digits is compiled into this function).
  out = put_digits(out, digits, plain ? e : 0, p);
  if (!plain) {
    out.put('e');
    // Here e < -4 (or -4, rounded up from -5) or e > p >= 1: any bound from
    // -3 to 2 would split the signs alike; 0 says what is meant.
    out.put(e < 0 ? '-' : '+');
    const int x = e < 0 ? -e : e;
    if (x >= 100) out.put(static_cast<char>('0' + x / 100));
    out.put(static_cast<char>('0' + x / 10 % 10));
    out.put(static_cast<char>('0' + x % 10));
  }
  text.length = static_cast<unsigned>(out.at() - text.chars);
  return text;
}

}  // namespace tempconv::streams
