// getch on POSIX: one key from handle 0, read byte by byte, with the gap
// that tells where a key of several bytes ends; the wait around it is
// key_wait_posix.hpp's. When handle 0 is no terminal, its next byte.
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "console/console.hpp"
#include "console/console_posix.hpp"
#include "console/key_sequence.hpp"
#include "console/key_wait_posix.hpp"
#include "console/terminal.hpp"
#include "console/terminal_mode_posix.hpp"
#include "streams/streams.hpp"

namespace tempconv::console {

namespace posix {

namespace {

// Milliseconds on the monotonic clock, straight from the C library: the
// C++ clocks are compiled parts of the C++ library, which a static build on
// another C library does not have.
std::int64_t monotonic_milliseconds(const TerminalCalls& calls) {
  struct timespec now {};
  (void)calls.clock(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

// The next byte of handle 0 if `keyboard` keeps one (it came in one block
// with the bytes before it) or one arrives within the gap, else -1. A
// signal during the gap (SIGWINCH from a resize) interrupts poll: the wait
// goes on for the time left.
int read_byte_within_gap(const TerminalCalls& calls, streams::InputDevice& keyboard) {
  if (keyboard.has_pending()) return read_byte(keyboard);
  const std::int64_t deadline = monotonic_milliseconds(calls) + kKeyGapMilliseconds;
  for (;;) {
    const std::int64_t left = deadline - monotonic_milliseconds(calls);
    pollfd watched{STDIN_FILENO, POLLIN, 0};
    const int ready = calls.io.poll(&watched, 1, left > 0 ? static_cast<int>(left) : 0);
    if (ready > 0) return read_byte(keyboard);
    if (ready == 0 || errno != EINTR) return -1;
  }
}

// One key from the terminal on handle 0, whose mode is `found`.
int wait_for_key(const TerminalCalls& calls, streams::InputDevice& keyboard, const struct termios& found, int display) {
  begin_key_wait(calls, found, display);
  const int key =
      finish_key(read_byte(keyboard), [&calls, &keyboard] { return read_byte_within_gap(calls, keyboard); });
  end_key_wait();
  return key;
}

// One key when handle 0 is a terminal, else its next byte.
inline int key_or_byte(const TerminalCalls& calls, streams::InputDevice& keyboard, int display) {
  struct termios found {};
  if (!read_mode(calls, STDIN_FILENO, found)) return read_byte(keyboard);
  return wait_for_key(calls, keyboard, found, display);
}

}  // namespace

int getch(const TerminalCalls& calls, streams::InputDevice& keyboard, int display) {
  return key_or_byte(calls, keyboard, display);
}

int getch(const TerminalCalls& calls, int display) {
  streams::InputDevice keyboard(STDIN_FILENO, calls.io);
  return key_or_byte(calls, keyboard, display);
}

}  // namespace posix

// Handle 0 through cin's device: bytes typed ahead that came in one block
// with the line cin was handed are kept there, and are the first keys.
int getch() { return posix::key_or_byte(posix::kSystemTerminal, streams::cin.device(), posix::display_descriptor()); }

}  // namespace tempconv::console
