#include "format_real.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "extended.hpp"

namespace tempconv::streams {

namespace {

using fpu::Extended;

// H[k] = 5 x 10^-(k+1), each rounded to the nearest double (hexfloat of the
// correctly rounded quotient 5 / 10^(k+1)). Only H[2]..H[12] serve the
// default precision; the others serve precisions up to kMaxPrecision.
constexpr double kHalfUnit[21] = {
    0x1.0000000000000p-1,  0x1.999999999999ap-5,  0x1.47ae147ae147bp-8,  0x1.0624dd2f1a9fcp-11,
    0x1.a36e2eb1c432dp-15, 0x1.4f8b588e368f1p-18, 0x1.0c6f7a0b5ed8dp-21, 0x1.ad7f29abcaf48p-25,
    0x1.5798ee2308c3ap-28, 0x1.12e0be826d695p-31, 0x1.b7cdfd9d7bdbbp-35, 0x1.5fd7fe1796495p-38,
    0x1.19799812dea11p-41, 0x1.c25c268497682p-45, 0x1.6849b86a12b9bp-48, 0x1.203af9ee75616p-51,
    0x1.cd2b297d889bcp-55, 0x1.70ef54646d497p-58, 0x1.2725dd1d243acp-61, 0x1.d83c94fb6d2acp-65,
    0x1.79ca10c924223p-68,
};

// The b with 2^b <= |v| < 2^(b+1), for a finite non-zero float given by its
// magnitude bits.
int binary_exponent(std::uint32_t magnitude) {
  const int biased = static_cast<int>(magnitude >> 23);
  if (biased != 0) return biased - 127;
  return (31 - std::countl_zero(magnitude)) - 149;
}

// 10^n in extended precision: square while n is even, multiply in while odd.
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

class TextBuilder {
 public:
  void put(char c) { text_.chars[text_.length++] = c; }
  void put(std::string_view s) {
    for (char c : s) put(c);
  }
  // Drops trailing zeros after the point, then the point itself.
  void trim_fraction() {
    while (text_.length > 0 && text_.chars[text_.length - 1] == '0') --text_.length;
    if (text_.length > 0 && text_.chars[text_.length - 1] == '.') --text_.length;
  }
  RealText text() const { return text_; }

 private:
  RealText text_{{}, 0};
};

// Takes one digit off the front of m, which lies in [0, 10).
char next_digit(Extended& m) {
  const std::uint32_t d = m.truncate();
  m = (m - Extended::from_uint(d)) * Extended::from_uint(10);
  return static_cast<char>('0' + d);
}

// Digits with n = e + 1 before the point and p after it, trailing zeros cut.
void put_digits(TextBuilder& out, Extended& m, int e, int p) {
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
  out.trim_fraction();
}

}  // namespace

RealText format_real(float value, int precision) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  const std::uint32_t magnitude = bits & 0x7FFFFFFFu;
  TextBuilder out;
  if (magnitude >= 0x7F800000u) {
    if (magnitude > 0x7F800000u) {
      out.put("nan");
    } else {
      out.put(negative ? "-inf" : "inf");
    }
    return out.text();
  }

  const int p = precision <= 0 ? 6 : std::min(precision, kMaxPrecision);
  const bool zero = magnitude == 0;
  int e = 0;
  Extended m = Extended::from_uint(0);
  if (!zero) {
    const Extended v = Extended::widen(std::bit_cast<float>(magnitude));
    // 2466 / 8192 = 0.301025390625, just under log10(2); division truncates toward zero.
    e = 2466 * binary_exponent(magnitude) / 8192;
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
  return out.text();
}

}  // namespace tempconv::streams
