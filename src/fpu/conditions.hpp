// Floating-point conditions and the rule that picks the one to report.
//
// The bit of each condition is its bit in the x87 status word (and in
// <cfenv>'s FE_* masks where those exist), which is also the order of the
// report's ranking: bit 0 is condition 1, bit 6 is condition 7.
//
//   reported_condition(kOverflow | kInexact)  == kOverflow
//   reported_condition(kInvalid | kOverflow)  == kInvalid
//   reported_condition(kUnderflow | kInexact) == 0          (masked, never reported)
#pragma once

#include <string_view>

namespace tempconv::fpu {

enum Condition : unsigned {
  kInvalid = 0x01,       // 1 "Domain"
  kDenormal = 0x02,      // 2 "Denormal"
  kDivideByZero = 0x04,  // 3 "Divide by 0"
  kOverflow = 0x08,      // 4 "Overflow"
  kUnderflow = 0x10,     // 5 "Underflow"
  kInexact = 0x20,       // 6 "Partial loss of precision"
  kStackFault = 0x40,    // 7 "Stack fault"
};

// The error conditions: once raised, they end the run with the
// floating-point error report (error_report.hpp). The others complete with
// their default result and are never reported.
inline constexpr unsigned kErrorConditions = kInvalid | kDivideByZero | kOverflow;
inline constexpr unsigned kAllConditions = 0x7F;

// Of the error conditions in `occurred`, the lowest-numbered one, or 0 when
// none of them occurred.
constexpr unsigned reported_condition(unsigned occurred) {
  const unsigned errors = occurred & kErrorConditions;
  return errors & (~errors + 1u);
}

// The name used in "Floating point error: <name>."; empty for anything that is
// not a single condition.
constexpr std::string_view condition_name(unsigned condition) {
  switch (condition) {
    case kInvalid: return "Domain";
    case kDenormal: return "Denormal";
    case kDivideByZero: return "Divide by 0";
    case kOverflow: return "Overflow";
    case kUnderflow: return "Underflow";
    case kInexact: return "Partial loss of precision";
    case kStackFault: return "Stack fault";
    default: return {};
  }
}

}  // namespace tempconv::fpu
