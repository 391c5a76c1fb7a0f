// What the dialogue target's stand-in console saw (fake_console.cpp).
#pragma once

#include <cstddef>

namespace tempconv::fuzz {

struct ConsoleLog {
  int clears = 0;
  int keys = 0;
  std::size_t output_before_clear = 0;  // bytes on standard output when the screen was first cleared
};

ConsoleLog& console_log();

}  // namespace tempconv::fuzz
