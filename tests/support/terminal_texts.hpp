// What the program sends a terminal besides the dialogue, as the tests
// expect it byte for byte, and what a terminal wraps a paste in.
#pragma once

#include <string>

namespace tempconv::testing {

// The clear: cursor home, erase the whole display, carriage return.
inline const std::string kClear = "\x1b[H\x1b[2J\r";
// Bracketed paste on for the key wait and off again after it.
inline const std::string kPasteOn = "\x1b[?2004h";
inline const std::string kPasteOff = "\x1b[?2004l";
// A paste as the terminal sends it while bracketed paste is on.
inline const std::string kPasteStart = "\x1b[200~";
inline const std::string kPasteEnd = "\x1b[201~";

}  // namespace tempconv::testing
