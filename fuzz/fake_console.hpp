// What the dialogue target's stand-in console saw (fake_console.cpp).
#pragma once

namespace tempconv::fuzz {

struct ConsoleLog {
  int clears = 0;
  int keys = 0;
};

ConsoleLog& console_log();

}  // namespace tempconv::fuzz
