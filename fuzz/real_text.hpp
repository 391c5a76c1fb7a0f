// The shape of a number's output text, checked without format_real:
//
//   plain    = ["-"] ("0" | nonzero {digit}) ["." {digit} nonzero]
//   exponent = ["-"] nonzero ["." {digit} nonzero] "e" ("+" | "-") digit digit
//
// with at most `decimals` digits after the point, so no text ends in a zero
// after the point or in a point. "-0" is well formed (a small negative value
// at a low precision); shows_zero tells it apart.
//
//   parse_real_text("98.599998", 6)     -> plain, 6 decimals
//   parse_real_text("1.677722e+07", 6)  -> exponent form, exponent 7
//   parse_real_text("1.50", 6)          -> not well formed (trailing zero)
#pragma once

#include <cstddef>
#include <string_view>

namespace tempconv::fuzz {

struct RealTextShape {
  bool well_formed = false;
  bool negative = false;
  bool exponent_form = false;
  int exponent = 0;          // the written exponent, exponent form only
  std::size_t decimals = 0;  // digits written after the point
  bool shows_zero = false;   // every digit written is 0
};

RealTextShape parse_real_text(std::string_view text, std::size_t max_decimals);

// The text's value, read back with the C library (strtold).
long double text_value(std::string_view text);

// 10^k as a long double, read from its decimal text so it is correctly rounded.
long double power_of_ten(int k);

}  // namespace tempconv::fuzz
