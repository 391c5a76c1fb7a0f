// An unsigned 128-bit integer from two 64-bit halves, for the exact
// intermediate results of the software extended type: products of two
// significands, aligned sums with guard bits, quotients with their
// remainders. Written with 64-bit operations only, so that 32-bit compilers
// (which have no `unsigned __int128`) build it and every machine computes
// the same bits:
//
//   multiply_wide(~0ull, ~0ull)                == {0xFFFFFFFFFFFFFFFE, 1}
//   UInt128(1, 0) - UInt128(1)                 == {0, 0xFFFFFFFFFFFFFFFF}
//   UInt128(1) << 127 >> 64                    == {0, 0x8000000000000000}
//   divide_wide(UInt128(3, 5), 2)              == {{1, 0x8000000000000002}, 1}
//
// Shifts take a count in [0, 127]; a count of 128 or more gives 0, so that
// callers never meet the undefined shifts of the built-in types.
#pragma once

#include <bit>
#include <cstdint>

#include "sys/assertion.hpp"

namespace tempconv::fpu {

class UInt128 {
 public:
  constexpr UInt128() = default;
  constexpr explicit UInt128(std::uint64_t low) : low_(low) {}
  constexpr UInt128(std::uint64_t high, std::uint64_t low) : high_(high), low_(low) {}

  constexpr std::uint64_t high() const { return high_; }
  constexpr std::uint64_t low() const { return low_; }
  // The low 64 bits, as a cast of the built-in type gives them.
  constexpr explicit operator std::uint64_t() const { return low_; }

  // The place of the highest set bit, 0..127; -1 for zero.
  constexpr int leading_bit() const {
    if (high_ != 0) return 127 - std::countl_zero(high_);
    if (low_ != 0) return 63 - std::countl_zero(low_);
    return -1;
  }

  friend constexpr UInt128 operator<<(UInt128 x, int n) {
    if (n <= 0) return x;
    if (n >= 128) return {};
    if (n >= 64) return {x.low_ << (n - 64), 0};
    return {(x.high_ << n) | (x.low_ >> (64 - n)), x.low_ << n};
  }
  friend constexpr UInt128 operator>>(UInt128 x, int n) {
    if (n <= 0) return x;
    if (n >= 128) return {};
    if (n >= 64) return UInt128(x.high_ >> (n - 64));
    return {x.high_ >> n, (x.low_ >> n) | (x.high_ << (64 - n))};
  }
  UInt128& operator>>=(int n) { return *this = *this >> n; }

  friend constexpr UInt128 operator+(UInt128 a, UInt128 b) {
    const std::uint64_t low = a.low_ + b.low_;
    return {a.high_ + b.high_ + (low < a.low_ ? 1u : 0u), low};
  }
  friend constexpr UInt128 operator-(UInt128 a, UInt128 b) {
    return {a.high_ - b.high_ - (a.low_ < b.low_ ? 1u : 0u), a.low_ - b.low_};
  }
  friend constexpr UInt128 operator|(UInt128 a, UInt128 b) { return {a.high_ | b.high_, a.low_ | b.low_}; }
  friend constexpr UInt128 operator&(UInt128 a, UInt128 b) { return {a.high_ & b.high_, a.low_ & b.low_}; }

  friend constexpr bool operator==(UInt128 a, UInt128 b) = default;
  friend constexpr bool operator<(UInt128 a, UInt128 b) {
    return a.high_ != b.high_ ? a.high_ < b.high_ : a.low_ < b.low_;
  }
  friend constexpr bool operator>(UInt128 a, UInt128 b) { return b < a; }
  friend constexpr bool operator<=(UInt128 a, UInt128 b) { return !(b < a); }
  friend constexpr bool operator>=(UInt128 a, UInt128 b) { return !(a < b); }

 private:
  std::uint64_t high_ = 0;
  std::uint64_t low_ = 0;
};

// The exact product of two 64-bit numbers, from four 32-by-32 products.
constexpr UInt128 multiply_wide(std::uint64_t a, std::uint64_t b) {
  constexpr std::uint64_t kLow32 = 0xFFFFFFFFu;
  const std::uint64_t a0 = a & kLow32, a1 = a >> 32;
  const std::uint64_t b0 = b & kLow32, b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  // At most 3 * (2^32 - 1): no carry is lost.
  const std::uint64_t middle = (p00 >> 32) + (p01 & kLow32) + (p10 & kLow32);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & kLow32)};
}

struct WideQuotient {
  UInt128 quotient;
  std::uint64_t remainder;
};

namespace uint128_detail {

// (high * 2^64 + low) / divisor for high < divisor, so that the quotient
// fits 64 bits: schoolbook division in base 2^32 with the divisor shifted
// until its top bit is set, each quotient digit estimated from the top
// digits and corrected at most twice (Knuth's algorithm D, two digits).
constexpr std::uint64_t divide_narrow(std::uint64_t high, std::uint64_t low, std::uint64_t divisor,
                                      std::uint64_t& remainder) {
  TEMPCONV_ASSERT(high < divisor);
  constexpr std::uint64_t kBase = 1ull << 32;
  constexpr std::uint64_t kLow32 = kBase - 1;
  const int s = std::countl_zero(divisor);
  const std::uint64_t v = divisor << s;
  const std::uint64_t v1 = v >> 32, v0 = v & kLow32;
  const std::uint64_t u32 = s == 0 ? high : (high << s) | (low >> (64 - s));
  const std::uint64_t u10 = low << s;
  const std::uint64_t u1 = u10 >> 32, u0 = u10 & kLow32;

  // One base-2^32 digit of (top * 2^32 + next) / v, with top < v.
  const auto digit = [&](std::uint64_t top, std::uint64_t next) {
    std::uint64_t q = top / v1;
    std::uint64_t r = top - q * v1;
    while (q >= kBase || q * v0 > ((r << 32) | next)) {
      --q;
      r += v1;
      if (r >= kBase) break;
    }
    return q;
  };
  const std::uint64_t q1 = digit(u32, u1);
  const std::uint64_t u21 = (u32 << 32) + u1 - q1 * v;  // the partial remainder, below v
  const std::uint64_t q0 = digit(u21, u0);
  remainder = ((u21 << 32) + u0 - q0 * v) >> s;
  return (q1 << 32) | q0;
}

}  // namespace uint128_detail

// The quotient and remainder of a 128-bit number by a non-zero 64-bit one.
constexpr WideQuotient divide_wide(UInt128 numerator, std::uint64_t divisor) {
  TEMPCONV_ASSERT(divisor != 0);
  const std::uint64_t high = numerator.high() / divisor;
  std::uint64_t remainder = 0;
  const std::uint64_t low =
      uint128_detail::divide_narrow(numerator.high() % divisor, numerator.low(), divisor, remainder);
  return {UInt128(high, low), remainder};
}

}  // namespace tempconv::fpu
