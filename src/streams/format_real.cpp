// Writing a number (format_real.hpp).
#include "streams/format_real.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "fpu/bit_cast.hpp"
#include "fpu/extended.hpp"
#include "streams/digit_source.hpp"
#include "streams/number_tables.hpp"
#include "sys/assertion.hpp"

namespace tempconv::streams {

namespace {

using fpu::Extended;

static_assert(kMaxPrecision + kMaxPrecision < kHalfUnits, "plain notation indexes up to e + p with e <= p");

// The binary exponents b of the finite non-zero floats (2^b <= |v| <
// 2^(b+1)): from the smallest subnormal, 2^-149, to the largest binade.
constexpr int kSmallestBinaryExponent = -149;
constexpr int kLargestBinaryExponent = 127;

// The b with 2^b <= |v| < 2^(b+1) of a finite non-zero float, from its
// magnitude bits: for a normal float its exponent field less the bias, 127;
// for a subnormal (field 0, value = fraction x 2^-149) the position of the
// fraction's top bit less 149. Taken from the bits, so that it is computed
// beside the widening instead of after the x87 register is stored.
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
// of the decimal exponent where v is at least a power of ten above 2^b (10
// to 16, 100 to 128, ...): m then lies in [10, 20), and the mantissa is
// rounded at one more decimal and then cut (123456792 is written
// 1.234567e+08). For b < 0 it is at most one above, which the low correction
// (m < 1) takes back. For every float's b, -149..127, it lies in -44..38,
// within the table of extended_power_of_ten.
constexpr int decimal_exponent_estimate(int b) {
  TEMPCONV_ASSERT(b >= kSmallestBinaryExponent && b <= kLargestBinaryExponent);
  return 2466 * b / 8192;
}
static_assert(decimal_exponent_estimate(kSmallestBinaryExponent) == -kLargestExtendedPower);
static_assert(decimal_exponent_estimate(kLargestBinaryExponent) == 38);
static_assert(decimal_exponent_estimate(-1) == 0 && decimal_exponent_estimate(-4) == -1);
static_assert(decimal_exponent_estimate(23) == 6 && decimal_exponent_estimate(24) == 7);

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
  char* at() const { return at_; }
  // Ends the text at `at`, which lies before the place reached.
  void cut(char* at) {
    TEMPCONV_ASSERT(at <= at_);
    at_ = at;
  }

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
  // The end of the text once trailing zeros and then the point are cut:
  // just after the last digit other than 0 after the point, else before the
  // point. Followed as the digits are written (a conditional move), where a
  // loop back over the zeros would end after a count that follows no
  // pattern.
  char* end = out.at();
  out.put('.');
  for (int i = 0; i < p; ++i) {
    char c = '0';
    if (n < 0) {
      ++n;
    } else {
      c = digits.next();
    }
    out.put(c);
    end = c != '0' ? out.at() : end;
  }
  out.cut(end);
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
    out.put(e < 0 ? '-' : '+');
    // A float's decimal exponent lies within -45..38: two digits.
    const int x = e < 0 ? -e : e;
    out.put(static_cast<char>('0' + x / 10));
    out.put(static_cast<char>('0' + x % 10));
  }
  text.length = static_cast<unsigned>(out.at() - text.chars);
  return text;
}

}  // namespace tempconv::streams
