// A second, independent reading of the number-input rules, used by the fuzz
// targets as their oracle. It is written as a plain left-to-right parse over
// the whole prepared input, not as a character-at-a-time state machine, so a
// mistake in NumberScanner or in read_real's consumption shows up as a
// disagreement rather than being copied.
//
//   prepare_text("1\r2\x1A""3")     == "12"
//   model_read("  -5e+x", 0)       -> failure, next == 5 ("  -5e+" consumed)
//   model_read("1.5E+3x", 0)       -> success, digits "15", fraction 1, exponent +3, next == 6
//   model_read(" \t", 0)           -> failure with the end mark, next == 2
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tempconv::fuzz {

// Text mode: carriage returns removed (typed at a terminal: read as line
// feeds), everything from the first 0x1A on cut.
std::string prepare_text(const std::uint8_t* data, std::size_t size, bool typed = false);

struct ModelRead {
  bool success = false;
  bool end_mark = false;  // a failure that stopped at the end of the input
  std::size_t next = 0;   // index of the first byte the read leaves unconsumed
  bool minus = false;
  std::string digits;  // every mantissa digit in order, the point left out
  std::size_t fraction_digits = 0;
  bool exponent_minus = false;
  std::int64_t exponent_value = 0;  // grows only while below 49320

  std::size_t significant_digits() const;  // digits without the leading zeros
  std::int64_t decimal_exponent() const;   // signed exponent minus fraction count, kept within +-493200
};

// One read starting at `from` in the prepared text: white space skipped,
// then the longest number the grammar allows, or a failure.
ModelRead model_read(const std::string& text, std::size_t from);

// Whether folding the digits can go past the largest extended value:
// a whole number of at most 4932 digits is below 10^4932 < 1.19e4932, one of
// 4934 or more is at least 10^4933 (the fold multiplies a value of at least
// 10^4932 by ten), and one of exactly 4933 digits may or may not be.
enum class DigitOverflow { never, possible, certain };
DigitOverflow digit_overflow(const ModelRead& read);

// The value a successful read must store. `exact` results must match bit for
// bit; the others must be finite, have the expected sign and lie within one
// single-precision step of `value` (the reading path rounds twice, first to
// extended and then to single, so a midpoint case may go either way).
struct ExpectedValue {
  float value;
  bool exact;
};
ExpectedValue expected_value(const ModelRead& read);
bool matches(float got, const ExpectedValue& expected);

}  // namespace tempconv::fuzz
