// What the program writes, as the tests expect it byte for byte.
#pragma once

#include <string>

namespace tempconv::testing {

inline const std::string kFirstPrompt = "Enter the temperature=";
inline const std::string kPrompts = "Enter the temperature=Choose a value 1 or 2=";
inline const std::string kOverflowReport = "Floating point error: Overflow.\r\nAbnormal program termination\r\n";

}  // namespace tempconv::testing
