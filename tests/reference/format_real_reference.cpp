/*
 * Formats a float by scaling its magnitude to a mantissa m and a decimal exponent e, adding half a
 * unit at the last printed place, then peeling digits off m from the left. Each digit step changes
 * m, so rounding must be finished before the first digit is written. The text grows in one local
 * builder, and trailing zeros go only once the decimals are complete.
 */
#include "reference/format_real_reference.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fpu/extended.hpp"

namespace tempconv::reference {

namespace {

using fpu::Extended;
using streams::RealText;

// For n = 5, p becomes 10, b goes through 100 to 10^4, and p ends as 10^5.
Extended power_of_ten(int n) {
  Extended p = Extended::from_uint(1);
  Extended b = Extended::from_uint(10);
  while (n > 0) {
    if (n % 2 == 0) {
      b = b * b;
      n /= 2;
    } else {
      p = p * b;
      n -= 1;
    }
  }
  return p;
}

// The integer part of a non-negative value below 2^32, from its encoding:
// the significand shifted right by the bits below the binary point.
std::uint32_t whole_part(Extended m) {
  const int exponent = m.exponent();
  // Below 1 there are no integer bits, and the shift would reach 64. For 9.5 the exponent is 3, so
  // shifting by 60 leaves binary 1001.
  if (exponent < 0) return 0;
  return static_cast<std::uint32_t>(m.significand() >> (63 - exponent));
}

struct Builder {
  RealText text{{}, 0};
  void put(char c) { text.chars[text.length++] = c; }
  void trim() {
    while (text.length > 0 && text.chars[text.length - 1] == '0') --text.length;
    if (text.length > 0 && text.chars[text.length - 1] == '.') --text.length;
  }
};

char next_digit(Extended& m) {
  const std::uint32_t d = whole_part(m);
  m = (m - Extended::from_uint(d)) * Extended::from_uint(10);
  return static_cast<char>('0' + d);
}

void put_digits(Builder& out, Extended& m, int e, int p) {
  // A negative n counts zeros owed after the point: e = -3 gives "0.00" before the first digit of
  // m, and those zeros use up decimals of p.
  int n = e + 1;
  if (n > 0) {
    for (int i = 0; i < n; ++i) out.put(next_digit(m));
  } else {
    out.put('0');
  }
  out.put('.');
  for (int i = 0; i < p; ++i) {
    if (n < 0) {
      out.put('0');
      ++n;
    } else {
      out.put(next_digit(m));
    }
  }
  out.trim();
}

}  // namespace

PowerParts reference_power_of_ten(int n) {
  const Extended p = power_of_ten(n);
  return {p.exponent(), p.significand()};
}

double reference_half_unit(int k) {
  // k must not be below -1: "5e--1" would be read as 5.
  char text[16];
  std::snprintf(text, sizeof text, "5e-%d", k + 1);
  return std::strtod(text, nullptr);
}

RealText reference_format_real(float value, int precision) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  const std::uint32_t magnitude = bits & 0x7FFFFFFFu;
  Builder out;
  if (magnitude >= 0x7F800000u) {
    const std::string_view special = magnitude > 0x7F800000u ? "nan" : negative ? "-inf" : "inf";
    for (char c : special) out.put(c);
    return out.text;
  }
  const int p = precision <= 0 ? 6 : std::min(precision, streams::kMaxPrecision);
  const bool zero = magnitude == 0;
  int e = 0;
  Extended m = Extended::from_uint(0);
  if (!zero) {
    const Extended v = Extended::widen(std::bit_cast<float>(magnitude));
    // 2^b <= v < 2^(b+1), v exact and normal in extended precision.
    const int b = v.exponent();
    // Estimates log10 from b, truncating toward zero. For 0.5, b = -1 gives e = 0, and the step
    // below 1 corrects it to -1.
    e = 2466 * b / 8192;
    m = e > 0 ? v / power_of_ten(e) : e < 0 ? v * power_of_ten(-e) : v;
    if (m < Extended::from_uint(1)) {
      m = m * Extended::from_uint(10);
      e -= 1;
    }
  }
  const bool plain = e >= -4 && e <= p;
  const int k = plain ? e + p : p;
  // With k negative, all p decimals are leading zeros, so no digit of m is printed.
  if (!zero && k >= 0) {
    m = m + Extended::widen(reference_half_unit(k));
    // Catches a carry from rounding and also an estimate one too low: 15 arrives as m = 15, e = 0
    // and leaves as about 1.5, e = 1.
    if (m >= Extended::from_uint(10)) {
      m = m / Extended::from_uint(10);
      e += 1;
    }
  }
  if (negative && !zero) out.put('-');
  if (plain) {
    put_digits(out, m, e, p);
  } else {
    put_digits(out, m, 0, p);
    out.put('e');
    out.put(e < 0 ? '-' : '+');
    const int x = e < 0 ? -e : e;
    if (x >= 100) out.put(static_cast<char>('0' + x / 100));
    out.put(static_cast<char>('0' + x / 10 % 10));
    out.put(static_cast<char>('0' + x % 10));
  }
  return out.text;
}

}  // namespace tempconv::reference
