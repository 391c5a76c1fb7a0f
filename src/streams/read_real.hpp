// Reading a number: read_real, and the scanner of number text it feeds from
// cin. The scanner is a pure function over characters; what its number
// amounts to as a float is decimal_to_binary's (decimal_to_binary.hpp).
//
// Grammar (c is a byte, or kEnd at the end of the input):
//   number   = [sign] digits ["." [digits]] [exponent]
//            | [sign] "." digits [exponent]
//   exponent = ("e" | "E") [sign] digits
// A character that ends the scan is looked at, not consumed. A failed scan
// keeps what it consumed: "--5" consumes one "-", "5e" consumes the "e".
//
// The digits, decimal point ignored, form the digit value, folded in
// extended precision (value x 10, rounded; + digit, rounded). The exponent
// value stops growing at 49320, the decimal exponent (exponent value, signed,
// minus the number of fraction digits) is kept within -493200..493200, and
// every counter saturates, so inputs of any length take constant memory
// (read_real.cpp gives the limits and what they make of some texts).
//
//   " 37\n"   -> 37, "\n" left unread
//   "1e39"    -> 0x7F7FFFFF, errno = ERANGE
//   "--5"     -> failed, one "-" consumed, the target keeps its bits
#pragma once

#include <cstdint>

#include "fpu/extended.hpp"
#include "streams/decimal_to_binary.hpp"
#include "streams/streams.hpp"

namespace tempconv::streams {

class NumberScanner {
 public:
  enum class Step {
    take,      // consume c and feed the next character
    done,      // the number ended before c; c is not consumed
    fail,      // no number; c is not consumed
    overflow,  // consume c; folding it raised a condition that ends the run
  };

  // Feeds the next character (a byte 0..255, or kEnd).
  Step feed(int c) {
    // The common case: one more digit of the mantissa while the digit value
    // is an integer that the fold keeps exact.
    const auto digit = static_cast<unsigned>(c - '0');
    if (digit <= 9 && fold_ == Fold::exact_integer && integer_digit_value_ <= kLargestExactFold &&
        (state_ == State::integer || state_ == State::fraction)) {
      if (state_ == State::fraction && fraction_count_ < kFractionCountLimit) ++fraction_count_;
      integer_digit_value_ = integer_digit_value_ * 10 + digit;
      return Step::take;
    }
    // And the point after the integer digits.
    if (c == '.' && state_ == State::integer) {
      state_ = State::fraction;
      return Step::take;
    }
    return feed_any(c);
  }

  // Valid after Step::done.
  DecimalNumber number() const;

 private:
  enum class State { start, after_sign, integer, point_first, fraction, exponent_mark, exponent_sign, exponent_digits };

  // Digit values up to this fold exactly: 10 x 1844674407370955160 + 9 is
  // 18446744073709551609, just under 2^64, and every integer below 2^64 is
  // exact in extended precision. (floor((2^64 - 1 - 9) / 10).)
  static constexpr std::uint64_t kLargestExactFold = 1844674407370955160u;
  // Far beyond the decimal exponent limit plus the largest exponent value, so a
  // saturated count still clamps the decimal exponent to the same end.
  static constexpr std::int32_t kFractionCountLimit = 1'000'000'000;

  Step feed_any(int c);
  Step fold_digit(int digit);
  Step digit_into_fraction(int digit);

  State state_ = State::start;
  // How digits are folded. The digit value is held as an exact integer while
  // it is below 2^64, in extended precision from the first fold that would
  // leave that range. Integer folds raise nothing, so the conditions read at
  // the first fold are what every later one would read: they are read once,
  // on the way from `first` to `exact_integer`.
  enum class Fold { first, exact_integer, extended };
  Fold fold_ = Fold::first;
  std::uint64_t integer_digit_value_ = 0;
  fpu::Extended digit_value_{};
  std::int32_t fraction_count_ = 0;
  std::int32_t exponent_value_ = 0;
  bool minus_ = false;
  bool exponent_minus_ = false;
};

// Reads one number from `in` into `target`. On success the target gets the
// number rounded to single precision (errno = ERANGE where it was replaced at
// the edge of the range or became zero out of range); on failure `in` enters
// its failed state and the target keeps its bits. A digit value beyond the
// extended range ends the run through the floating-point error report.
void read_real(InStream& in, float& target);

}  // namespace tempconv::streams
