#include "reference/format_real_reference.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string_view>

#include "fpu/extended.hpp"

namespace tempconv::reference {

namespace {

using fpu::Extended;
using streams::RealText;

// 5 x 10^-(k+1) rounded to double, the same stored half-units as the program's.
constexpr double kHalfUnit[21] = {
    0x1.0000000000000p-1,  0x1.999999999999ap-5,  0x1.47ae147ae147bp-8,  0x1.0624dd2f1a9fcp-11, 0x1.a36e2eb1c432dp-15,
    0x1.4f8b588e368f1p-18, 0x1.0c6f7a0b5ed8dp-21, 0x1.ad7f29abcaf48p-25, 0x1.5798ee2308c3ap-28, 0x1.12e0be826d695p-31,
    0x1.b7cdfd9d7bdbbp-35, 0x1.5fd7fe1796495p-38, 0x1.19799812dea11p-41, 0x1.c25c268497682p-45, 0x1.6849b86a12b9bp-48,
    0x1.203af9ee75616p-51, 0x1.cd2b297d889bcp-55, 0x1.70ef54646d497p-58, 0x1.2725dd1d243acp-61, 0x1.d83c94fb6d2acp-65,
    0x1.79ca10c924223p-68,
};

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
  const int exponent = m.biased_exponent() - 16383;
  if (m.biased_exponent() == 0 || exponent < 0) return 0;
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

Bits80 reference_power_of_ten(int n) {
  const Extended p = power_of_ten(n);
  return {p.biased_exponent(), p.significand()};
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
    const int biased = static_cast<int>(magnitude >> 23);
    const int b = biased != 0 ? biased - 127 : (31 - std::countl_zero(magnitude)) - 149;
    e = 2466 * b / 8192;
    m = e > 0 ? v / power_of_ten(e) : e < 0 ? v * power_of_ten(-e) : v;
    if (m < Extended::from_uint(1)) {
      m = m * Extended::from_uint(10);
      e -= 1;
    }
  }
  const bool plain = e >= -4 && e <= p;
  const int k = plain ? e + p : p;
  if (!zero && k >= 0) {
    m = m + Extended::widen(kHalfUnit[k]);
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
