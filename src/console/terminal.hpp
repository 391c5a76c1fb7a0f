// What the terminal builds share (the POSIX one, and the wasm32 one whose
// host gives it a terminal): the bytes sent to the screen, the gap that
// ends a key, and the read of one byte of handle 0.
#pragma once

#include <cstddef>

#include "streams/devices.hpp"

namespace tempconv::console {

// Cursor home, then erase the whole display; both leave the attribute
// alone, so the blanks take the one in force. Then a carriage return: a
// terminal's line editing counts every printable byte written as a column,
// the ones of these sequences too, and erases a tab typed at the first
// prompt by that count; the carriage return sets it back to 0, the
// column the cursor is in.
inline constexpr char kClear[] = "\x1b[H\x1b[2J\r";

// Bracketed paste on and off: while it is on, the terminal wraps a paste in
// ESC [ 200 ~ and ESC [ 201 ~, and the key grammar takes it as one key, so
// none of it is left for the shell to run.
inline constexpr char kPasteOn[] = "\x1b[?2004h";
inline constexpr char kPasteOff[] = "\x1b[?2004l";

// A sequence's length without its terminating NUL.
template <std::size_t N>
constexpr std::size_t length_of(const char (&)[N]) {
  return N - 1;
}

// A terminal writes all bytes of one key at once, so they arrive within a
// millisecond or two even over a network link; 50 ms is well above that and
// below the ~100 ms between two key presses of a fast typist, so a byte
// after the gap is the next key.
inline constexpr int kKeyGapMilliseconds = 50;

// The next byte of handle 0 as `keyboard` hands it over (bytes it keeps
// from cin's last block first), waiting as long as it takes; -1 at its end
// or on a failed read.
inline int read_byte(streams::InputDevice& keyboard) {
  unsigned char byte = 0;
  if (keyboard.read(&byte, 1) != 1) return -1;
  return byte;
}

}  // namespace tempconv::console
