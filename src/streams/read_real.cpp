// Reading a number (read_real.hpp).
#include "streams/read_real.hpp"

#include <algorithm>
#include <bit>
#include <cerrno>

#include "fpu/conditions.hpp"
#include "fpu/error_report.hpp"

namespace tempconv::streams {

using fpu::Extended;

namespace {

// The exponent value grows by ten times itself plus the digit only while it
// is below 49320, ten times 4932, the largest decimal exponent of an
// extended value (about 1.19 x 10^4932); later digits are consumed and leave
// it alone. It therefore ends between 0 and 493199 (49319 x 10 + 9).
constexpr std::int32_t kExponentValueLimit = 49320;
// The decimal exponent (signed exponent value minus fraction count) is held
// to +-493200, ten times the exponent limit and beyond any exponent value,
// so that a fraction count of any size keeps it a 32-bit number. So
// "0.<500000 zeros>1e500000" reads as zero with a range error, not as 1: the
// exponent value stops growing, the fraction count does not.
constexpr std::int64_t kDecimalExponentLimit = 493200;
static_assert(kDecimalExponentLimit > (kExponentValueLimit - 1) * 10 + 9);

// An integer below 2^64 as the extended value it is exactly.
Extended exact_integer(std::uint64_t n) {
  // Below 2^32 as the conversion of an integer (an integer load on the x87
  // unit), which the value's parts would build through memory.
  if (n <= 0xFFFFFFFFu) return Extended::from_uint(static_cast<std::uint32_t>(n));
  const int shift = std::countl_zero(n);
  return Extended::from_parts(false, 63 - shift, n << shift);
}

bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_sign(int c) { return c == '+' || c == '-'; }
bool is_exponent_mark(int c) { return c == 'e' || c == 'E'; }
bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

NumberScanner::Step NumberScanner::fold_digit(int digit) {
  if (fold_ == Fold::first) {
    if ((Extended::raised() & fpu::kErrorConditions) != 0) return Step::overflow;
    fold_ = Fold::exact_integer;
  }
  if (fold_ == Fold::exact_integer) {
    if (integer_digit_value_ <= kLargestExactFold) {
      integer_digit_value_ = integer_digit_value_ * 10 + static_cast<std::uint64_t>(digit);
      return Step::take;
    }
    digit_value_ = exact_integer(integer_digit_value_);
    fold_ = Fold::extended;
  }
  digit_value_ = digit_value_ * Extended::from_uint(10);
  digit_value_ = digit_value_ + Extended::from_uint(static_cast<std::uint32_t>(digit));
  digit_value_.settle();
  if ((Extended::raised() & fpu::kErrorConditions) != 0) return Step::overflow;
  return Step::take;
}

NumberScanner::Step NumberScanner::digit_into_fraction(int digit) {
  if (fraction_count_ < kFractionCountLimit) ++fraction_count_;
  return fold_digit(digit);
}

NumberScanner::Step NumberScanner::feed_any(int c) {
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
      // The point after the integer digits is taken by feed.
      if (is_digit(c)) return fold_digit(c - '0');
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

DecimalNumber NumberScanner::number() const {
  const std::int64_t exponent = exponent_minus_ ? -std::int64_t{exponent_value_} : std::int64_t{exponent_value_};
  const std::int64_t decimal = std::clamp(exponent - fraction_count_, -kDecimalExponentLimit, kDecimalExponentLimit);
  const Extended digit_value = fold_ == Fold::extended ? digit_value_ : exact_integer(integer_digit_value_);
  return DecimalNumber{digit_value, static_cast<std::int32_t>(decimal), minus_};
}

void read_real(InStream& in, float& target) {
  if (in.failed()) return;
  in.flush_tie();

  int c = in.peek();
  while (is_space(c)) {
    in.advance();
    c = in.peek();
  }
  if (c == kEnd) {
    in.set_failed(true);
    return;
  }

  NumberScanner scanner;
  for (;;) {
    switch (scanner.feed(c)) {
      case NumberScanner::Step::take: in.advance(); break;
      case NumberScanner::Step::overflow: fpu::report_error(fpu::Extended::raised());
      case NumberScanner::Step::done: {
        const Stored stored = convert_number(scanner.number());
        if (stored.range_error) errno = ERANGE;
        target = stored.value;
        return;
      }
      case NumberScanner::Step::fail: in.set_failed(c == kEnd); return;
    }
    c = in.peek();
  }
}

}  // namespace tempconv::streams
