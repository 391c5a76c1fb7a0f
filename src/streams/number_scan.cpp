/*
 * Reads a decimal number one character at a time and turns it into a float. Each accepted
 * character moves a state machine that folds mantissa digits into one extended integer, counts
 * those after the point and gathers the exponent separately. Once feeding stops, number() joins
 * these into a digit value and a power of ten, which convert_number scales in extended precision
 * and then narrows to single, merging the range errors of both steps.
 */
#include "number_scan.hpp"

#include <algorithm>

#include "conditions.hpp"

namespace tempconv::streams {

namespace {

constexpr std::int32_t kExponentValueLimit = 49320;
constexpr std::int64_t kDecimalExponentLimit = 493200;
// Far beyond the decimal exponent limit plus the largest exponent value, so a
// saturated count still clamps the decimal exponent to the same end.
constexpr std::int32_t kFractionCountLimit = 1'000'000'000;

// 10^2466 rounded to a 53-bit significand: 0x1.d5671024f7996p+8191.
// Derived from the exact integer 10^2466: its top 53 bits, rounded half to
// even, are 0x1d5671024f7996, and its bit length is 8192.
Extended ten_to_2466() { return Extended::from_parts(false, 8191, 0x1d5671024f7996ull << 11); }

bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_sign(int c) { return c == '+' || c == '-'; }
bool is_exponent_mark(int c) { return c == 'e' || c == 'E'; }

}  // namespace

NumberScanner::Step NumberScanner::fold_digit(int digit) {
  digit_value_ = digit_value_ * Extended::from_uint(10);
  digit_value_ = digit_value_ + Extended::from_uint(static_cast<std::uint32_t>(digit));
  digit_value_.settle();
  if ((Extended::raised() & fpu::kTrapping) != 0) return Step::overflow;
  return Step::take;
}

// The point is never applied to the value: "2.50" folds to 250 with a count of 2, which number()
// later subtracts from the exponent. A digit past the count's limit is still folded.
NumberScanner::Step NumberScanner::digit_into_fraction(int digit) {
  if (fraction_count_ < kFractionCountLimit) ++fraction_count_;
  return fold_digit(digit);
}

// `done` means that `c` is not part of the number, and the state is left unchanged. "5." is
// complete, but a lone "." needs a digit next, and "1e" followed by a letter fails rather than
// falling back to 1.
NumberScanner::Step NumberScanner::feed(int c) {
  switch (state_) {
    case State::start:
      if (is_sign(c)) {
        minus_ = c == '-';
        state_ = State::after_sign;
        return Step::take;
      }
      [[fallthrough]];
    case State::after_sign:
      if (is_digit(c)) {
        state_ = State::integer;
        return fold_digit(c - '0');
      }
      if (c == '.') {
        state_ = State::point_first;
        return Step::take;
      }
      return Step::fail;
    case State::integer:
      if (is_digit(c)) return fold_digit(c - '0');
      if (c == '.') {
        state_ = State::fraction;
        return Step::take;
      }
      break;
    case State::point_first:
      if (!is_digit(c)) return Step::fail;
      state_ = State::fraction;
      return digit_into_fraction(c - '0');
    case State::fraction:
      if (is_digit(c)) return digit_into_fraction(c - '0');
      break;
    case State::exponent_mark:
      if (is_sign(c)) {
        exponent_minus_ = c == '-';
        state_ = State::exponent_sign;
        return Step::take;
      }
      [[fallthrough]];
    case State::exponent_sign:
      if (!is_digit(c)) return Step::fail;
      state_ = State::exponent_digits;
      [[fallthrough]];
    case State::exponent_digits:
      if (!is_digit(c)) return Step::done;
      // The limit is tested before the multiplication, so the value peaks at 49319 x 10 + 9 =
      // 493199, well within 32 bits. Further digits are taken but ignored.
      if (exponent_value_ < kExponentValueLimit) exponent_value_ = exponent_value_ * 10 + (c - '0');
      return Step::take;
  }
  // After the digits of a mantissa: an exponent may follow, or the number ends.
  if (is_exponent_mark(c)) {
    state_ = State::exponent_mark;
    return Step::take;
  }
  return Step::done;
}

// "12.5e-3" has digit value 125, exponent -3 and one fraction digit, giving 125 x 10^-4.
DecimalNumber NumberScanner::number() const {
  const std::int64_t exponent = exponent_minus_ ? -std::int64_t{exponent_value_} : std::int64_t{exponent_value_};
  const std::int64_t decimal = std::clamp(exponent - fraction_count_, -kDecimalExponentLimit, kDecimalExponentLimit);
  return DecimalNumber{digit_value_, static_cast<std::int32_t>(decimal), minus_};
}

// Square and multiply, with every product rounded to double: n = 5 takes 10, squares twice to 10^4
// and gives 10^5. The last squaring is skipped because for n = 308 it would form 10^512, beyond
// double's range.
double power_of_ten(int n) {
  double t = 1.0;
  double base = 10.0;
  for (int m = n; m > 0;) {
    if ((m & 1) != 0) t = (Extended::widen(t) * Extended::widen(base)).to_double();
    m /= 2;
    if (m > 0) base = (Extended::widen(base) * Extended::widen(base)).to_double();
  }
  return t;
}

Converted decimal_to_extended(const DecimalNumber& number) {
  const Extended zero = Extended::from_uint(0);
  Extended digits = number.digit_value;
  std::int32_t n = number.decimal_exponent;
  bool prescaled = false;
  // Adding 2466 brings exponents -2773 to -2158 into the window; those from -2157 to -307 land
  // above 308 and become zero with a range error.
  if (n <= -307) {
    digits = digits / ten_to_2466();
    n += 2466;
    prescaled = true;
  }

  Converted result{zero, false};
  bool too_large = false;
  if (n < -307) {
    result.range_error = true;
  } else if (n > 308) {
    if (prescaled) {
      // A zero digit value stays zero without an error, whatever its positive exponent: "0e400" is
      // simply 0.
      result.range_error = true;
    } else if (!(digits == zero)) {
      too_large = true;
    }
  } else if (n == 0) {
    result.value = digits;
  } else {
    const Extended t = Extended::widen(power_of_ten(n < 0 ? -n : n));
    if (n < 0) {
      // Digits up to 1 cannot exceed the double range, as the power is at most 10^308. Zero also
      // ends here, before the test below divides by it.
      result.value = digits / t;
    } else if (digits <= Extended::from_uint(1)) {
      result.value = digits * t;
    } else if (Extended::widen(kDoubleMax) / digits < t) {
      too_large = true;
    } else {
      result.value = digits * t;
    }
  }
  // Clamped before the sign is applied, so a negative number becomes -kDoubleMax.
  if (too_large) result = Converted{Extended::widen(kDoubleMax), true};
  if (number.minus) result.value = -result.value;
  return result;
}

// Compared before rounding, so a value slightly above kFloatMax is a range error even where
// rounding would bring it back to kFloatMax.
Stored store_single(Extended value) {
  const Extended largest = Extended::widen(kFloatMax);
  if (value > largest) return Stored{kFloatMax, true};
  if (value < -largest) return Stored{-kFloatMax, true};
  return Stored{value.to_float(), false};
}

Stored convert_number(const DecimalNumber& number) {
  const Converted converted = decimal_to_extended(number);
  Stored stored = store_single(converted.value);
  stored.range_error = stored.range_error || converted.range_error;
  return stored;
}

}  // namespace tempconv::streams
