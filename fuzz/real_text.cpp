/*
 * Checks a written number from left to right against a strict grammar, and reads decimal text back
 * through strtold. parse_real_text returns at the first broken rule with well_formed still false;
 * the other fields then hold only what was read up to that point, so well_formed has to be tested
 * first.
 */
#include "fuzz/real_text.hpp"

#include <cstdlib>
#include <string>

namespace tempconv::fuzz {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

RealTextShape parse_real_text(std::string_view text, std::size_t max_decimals) {
  RealTextShape shape;
  std::size_t i = 0;
  auto more = [&] { return i < text.size(); };
  if (more() && text[i] == '-') {
    shape.negative = true;
    ++i;
  }
  const std::size_t integer_start = i;
  while (more() && is_digit(text[i])) ++i;
  const std::size_t integer_digits = i - integer_start;
  if (integer_digits == 0) return shape;
  const bool leading_zero = text[integer_start] == '0';
  if (leading_zero && integer_digits > 1) return shape;

  bool all_zero = leading_zero;
  if (more() && text[i] == '.') {
    ++i;
    const std::size_t fraction_start = i;
    while (more() && is_digit(text[i])) ++i;
    shape.decimals = i - fraction_start;
    if (shape.decimals == 0 || shape.decimals > max_decimals) return shape;
    if (text[i - 1] == '0') return shape;
    // An accepted fraction ends in a nonzero digit, so 0.05 does not show zero although its
    // integer part does.
    all_zero = false;
  }

  if (more() && text[i] == 'e') {
    shape.exponent_form = true;
    if (integer_digits != 1 || leading_zero) return shape;
    ++i;
    if (!more() || (text[i] != '+' && text[i] != '-')) return shape;
    const bool minus = text[i] == '-';
    ++i;
    // The length test comes first and guards both index accesses; e+7 and e+007 are rejected
    // alike.
    if (text.size() - i != 2 || !is_digit(text[i]) || !is_digit(text[i + 1])) return shape;
    const int magnitude = (text[i] - '0') * 10 + (text[i + 1] - '0');
    shape.exponent = minus ? -magnitude : magnitude;
    i += 2;
  }
  if (more()) return shape;
  shape.shows_zero = all_zero;
  shape.well_formed = true;
  return shape;
}

long double text_value(std::string_view text) {
  // A string_view need not end in a null character, which strtold relies on.
  const std::string copy(text);
  return std::strtold(copy.c_str(), nullptr);
}

long double power_of_ten(int k) {
  const std::string text = "1e" + std::to_string(k);
  return std::strtold(text.c_str(), nullptr);
}

}  // namespace tempconv::fuzz
