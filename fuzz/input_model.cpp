/*
 * Turns raw bytes into text, parses one number out of it and works out which float a reader should
 * store for it. prepare_text supplies the text, model_read fills a ModelRead, and digit_overflow
 * and expected_value draw their conclusions from that record; matches then compares a float with
 * the ExpectedValue. Digits stay text until strtold converts them, so the parse itself never
 * rounds the mantissa.
 */
#include "fuzz/input_model.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tempconv::fuzz {

namespace {

// The limits of the decimal quantities: the exponent value stops growing once
// it reaches 49320, the decimal exponent is kept within +-493200.
constexpr std::int64_t kExponentStop = 49320;
constexpr std::int64_t kDecimalLimit = 493200;

// The decimal exponents the conversion scales within, and its pre-scaling
// power (10^2466).
constexpr std::int64_t kWindowLow = -307;
constexpr std::int64_t kWindowHigh = 308;
constexpr std::int64_t kPrescale = 2466;

bool is_space(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

std::size_t count_digits(const std::string& text, std::size_t from) {
  std::size_t n = 0;
  while (from + n < text.size() && is_digit(static_cast<unsigned char>(text[from + n]))) ++n;
  return n;
}

bool at(const std::string& text, std::size_t i, char a, char b) {
  return i < text.size() && (text[i] == a || text[i] == b);
}

}  // namespace

std::string prepare_text(const std::uint8_t* data, std::size_t size, bool typed) {
  std::string text;
  for (std::size_t i = 0; i < size && data[i] != 0x1A; ++i) {
    if (data[i] != '\r') {
      text.push_back(static_cast<char>(data[i]));
    } else if (typed) {
      text.push_back('\n');
    }
  }
  return text;
}

std::size_t ModelRead::significant_digits() const {
  // Trailing zeros count: 0012.30 gives the digits 001230, the first nonzero one is at index 2,
  // and the result is 4.
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string::npos ? 0 : digits.size() - first;
}

std::int64_t ModelRead::decimal_exponent() const {
  const std::int64_t signed_exponent = exponent_minus ? -exponent_value : exponent_value;
  return std::clamp(signed_exponent - static_cast<std::int64_t>(fraction_digits), -kDecimalLimit, kDecimalLimit);
}

ModelRead model_read(const std::string& text, std::size_t from) {
  ModelRead r;
  std::size_t i = from;
  while (i < text.size() && is_space(static_cast<unsigned char>(text[i]))) ++i;
  // Fields filled before the failure, such as minus or digits, stay set in the returned copy.
  auto fail = [&](std::size_t stop) {
    r.success = false;
    r.next = stop;
    r.end_mark = stop == text.size();
    return r;
  };
  if (i == text.size()) return fail(i);

  if (at(text, i, '+', '-')) {
    r.minus = text[i] == '-';
    ++i;
  }
  const std::size_t integer_digits = count_digits(text, i);
  r.digits.append(text, i, integer_digits);
  i += integer_digits;
  if (at(text, i, '.', '.')) {
    ++i;
    r.fraction_digits = count_digits(text, i);
    r.digits.append(text, i, r.fraction_digits);
    i += r.fraction_digits;
  }
  if (r.digits.empty()) return fail(i);

  if (at(text, i, 'e', 'E')) {
    ++i;
    if (at(text, i, '+', '-')) {
      r.exponent_minus = text[i] == '-';
      ++i;
    }
    const std::size_t exponent_digits = count_digits(text, i);
    // The e and its sign stay consumed: 5e+ fails at index 3 instead of falling back to the number
    // 5.
    if (exponent_digits == 0) return fail(i);
    for (std::size_t k = 0; k < exponent_digits; ++k) {
      // The test comes before the multiplication, so the largest possible result is 49319 * 10 + 9
      // = 493199, still below kDecimalLimit. Later digits are consumed but no longer change the
      // value.
      if (r.exponent_value < kExponentStop) r.exponent_value = r.exponent_value * 10 + (text[i + k] - '0');
    }
    i += exponent_digits;
  }
  r.success = true;
  r.next = i;
  return r;
}

DigitOverflow digit_overflow(const ModelRead& read) {
  const std::size_t n = read.significant_digits();
  if (n <= 4932) return DigitOverflow::never;
  if (n == 4933) return DigitOverflow::possible;
  return DigitOverflow::certain;
}

ExpectedValue expected_value(const ModelRead& read) {
  const float zero = read.minus ? -0.0f : 0.0f;
  const float largest = read.minus ? -FLT_MAX : FLT_MAX;
  // Tested before the exponent, so 0e999 gives zero and not the largest float; a minus sign
  // survives as -0.0f.
  if (read.significant_digits() == 0) return {zero, true};

  const std::int64_t n = read.decimal_exponent();
  if (n <= kWindowLow) {
    // Pre-scaled by 10^-2466; if that still leaves the window, the result is
    // zero whatever the digits are.
    const std::int64_t scaled = n + kPrescale;
    // Exponents from -2773 to -2158 pass on to strtold. -2157 becomes 309 and -2774 becomes -308,
    // both outside the window, so 1e-400 is an exact zero.
    if (scaled < kWindowLow || scaled > kWindowHigh) return {zero, true};
  } else if (n > kWindowHigh) {
    return {largest, true};
  }

  // Inside the window the result is the real value of the text, to within
  // the roundings of the path, clamped to the single range.
  const std::string significant = read.digits.substr(read.digits.size() - read.significant_digits());
  const std::string reference = significant + "e" + std::to_string(n);
  const long double v = std::strtold(reference.c_str(), nullptr);
  // An infinity from strtold also compares above FLT_MAX, so it is clamped here as well.
  const float magnitude = v > static_cast<long double>(FLT_MAX) ? FLT_MAX : static_cast<float>(v);
  return {read.minus ? -magnitude : magnitude, false};
}

bool matches(float got, const ExpectedValue& expected) {
  if (!std::isfinite(got)) return false;
  if (expected.exact) return std::memcmp(&got, &expected.value, sizeof got) == 0;
  // The comparisons below cannot tell 0.0f from -0.0f, and one neighbour of zero has the opposite
  // sign, so the sign is checked first.
  if (std::signbit(got) != std::signbit(expected.value)) return false;
  const float e = expected.value;
  return got == e || got == std::nextafter(e, INFINITY) || got == std::nextafter(e, -INFINITY);
}

}  // namespace tempconv::fuzz
