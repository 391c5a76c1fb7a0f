// Digit extraction without the floating-point unit.
//
// Writing a number takes digits off a scaled extended value m in [0, 10):
// d = m truncated, then m = (m - d) x 10, the subtraction exact and the
// product rounded to 64 significant bits, ties to even. DigitSource gives the
// same digits and the same m from integer arithmetic, holding m exactly as
// its integer part and its fraction in units of 2^-64:
//   - m - d is the fraction itself, exactly as the extended subtraction gives it;
//   - the product 10 x fraction is formed exactly (at most 68 bits) and rounded
//     to 64 significant bits as the extended multiplication rounds it. Its
//     bits stay at or above 2^-64, since the fraction's are, multiplying by
//     10 moves them up and rounding only clears low bits.
// It holds any m in [1/2, 16) and zero; m below 1/2 would need fraction bits
// under 2^-64.
//
//   load(9.5): next() gives '9', then m is 5 exactly: '5', then '0' for ever.
//   load(0x1.cccccccccccccccep+0): '1'; 10 x 0x0.cccccccccccccccep+0 is
//   8 + 3 x 2^-62, which rounds to 8 + 2^-60: '8', then m = 10 x 2^-60 ...
#pragma once

#include <bit>
#include <cstdint>

#include "fpu/extended.hpp"

namespace tempconv::streams {

// Before it has taken anything it holds zero.
class DigitSource {
 public:
  // Takes m; false (and nothing taken) when m is outside [1/2, 16) and not zero.
  bool load(fpu::Extended m) {
    const std::uint64_t significand = m.significand();
    if (significand == 0) {
      // Zero has no exponent to place it by.
      whole_ = 0;
      fraction_ = 0;
      rounding_steps_ = 0;
      return true;
    }
    // m = significand x 2^(exponent - 63); the integer part takes the top
    // exponent + 1 bits.
    const int exponent = m.exponent();
    if (exponent < -1 || exponent > 3) return false;
    whole_ = static_cast<std::uint32_t>(exponent < 0 ? 0 : significand >> (63 - exponent));
    fraction_ = significand << (exponent + 1);
    rounding_steps_ = kRoundingSteps;
    return true;
  }

  // The digit character of the integer part, '0' + d (d up to 15), and m
  // moves on to (m - d) x 10.
  char next() {
    const char digit = static_cast<char>('0' + whole_);
    // 10 x fraction as high:low words: the low word wraps, the high word
    // from the 32-bit halves' products (each below 2^36), so that no carry
    // is tested.
    std::uint64_t low = fraction_ * 10;
    std::uint64_t high = ((fraction_ >> 32) * 10 + (((fraction_ & 0xFFFFFFFFu) * 10) >> 32)) >> 32;
    if (rounding_steps_ > 0) {
      --rounding_steps_;
      if (high != 0) {
        // The product has 64 + s significant bits: round off the low s, to
        // nearest with ties to even, the comparisons combined without a
        // branch, since the dropped bits follow no pattern.
        const auto s = static_cast<int>(std::bit_width(high));
        const std::uint64_t kept = (high << (64 - s)) | (low >> s);
        const std::uint64_t dropped = low & ((std::uint64_t{1} << s) - 1);
        const std::uint64_t half = std::uint64_t{1} << (s - 1);
        const std::uint64_t up =
            static_cast<std::uint64_t>(dropped > half) | (static_cast<std::uint64_t>(dropped == half) & kept & 1);
        // Rounding up never carries out of the 64 kept bits, at any
        // precision and for any fraction: that would need kept = 2^64 - 1,
        // that is a product P = 10 x fraction within 2^(s-1) below
        // 2^(64+s). P is a multiple of 10, and the one nearest below
        // 2^(64+s) lies 2^(64+s) mod 10 below it: 2, 4, 8 and 6 for
        // s = 1, 2, 3, 4, more than 2^(s-1) = 1, 2, 4 for s <= 3; for s = 4,
        // 2^68 - 6 exceeds the largest product 10 x (2^64 - 1) =
        // 2^68 - 6 x 2^64 - 10.
        high = (kept + up) >> (64 - s);
        low = (kept + up) << s;
      }
    }
    whole_ = static_cast<std::uint32_t>(high);
    fraction_ = low;
    return digit;
  }

 private:
  // Only the first three products can have bits to round off. Rounding
  // drops the low s <= 4 bits of the product's fraction and so leaves at
  // least s trailing zero bits, and each multiplication by 10 adds one
  // (10 = 2 x 5): after a step the fraction has at least one more trailing
  // zero bit than before it, so from the fourth step on the product has at
  // least four, and the bits that rounding would drop are all zero.
  static constexpr int kRoundingSteps = 3;
  std::uint32_t whole_ = 0;
  std::uint64_t fraction_ = 0;
  int rounding_steps_ = 0;
};

}  // namespace tempconv::streams
