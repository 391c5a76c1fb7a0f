// A float as failure messages show it: hexadecimal value and bit pattern,
// so that two values a decimal text shows alike are told apart.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

namespace tempconv::testing {

// hex_of_bits(0x42C53333) == "0x1.8a6666p+6 (0x42C53333)" (98.6f); the
// pattern is shown as given, even where the value is a NaN.
inline std::string hex_of_bits(std::uint32_t bits) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%a (0x%08X)", static_cast<double>(std::bit_cast<float>(bits)), bits);
  return buffer;
}

inline std::string hex(float v) { return hex_of_bits(std::bit_cast<std::uint32_t>(v)); }

}  // namespace tempconv::testing
