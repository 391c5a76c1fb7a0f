// The console of the wasm32 build: the screen and the key wait are the
// JavaScript host's (sys/wasm/host.hpp): under node the terminal node runs
// in, in a browser the page's terminal. The rules are the terminal ones
// (console.hpp): the clear goes to the screen, never to handle 1; the key
// wait takes one key, parsed by the same key grammar with the same gap.
#include <cstdint>

#include "console/console.hpp"
#include "console/key_sequence.hpp"
#include "console/terminal.hpp"
#include "streams/streams.hpp"
#include "sys/wasm/host.hpp"

namespace tempconv::console {

namespace {

bool has_screen = false;

// During the key wait: a byte cin's device keeps, else the next one typed,
// waiting at most `timeout_milliseconds` (forever when negative); -1 when
// none came.
int next_key_byte(streams::InputDevice& keyboard, int timeout_milliseconds) {
  if (keyboard.has_pending()) return read_byte(keyboard);
  return tempconv_host_key_byte(timeout_milliseconds);
}

int wait_for_key(streams::InputDevice& keyboard) {
  tempconv_host_key_wait_begin();
  const int key =
      finish_key(next_key_byte(keyboard, -1), [&keyboard] { return next_key_byte(keyboard, kKeyGapMilliseconds); });
  tempconv_host_key_wait_end();
  return key;
}

}  // namespace

void set_up() { has_screen = tempconv_host_open_screen() == 1; }

void clrscr() {
  if (!has_screen) return;
  tempconv_host_write_screen(kClear, length_of(kClear));
}

// Handle 0 through cin's device, as on a POSIX terminal.
int getch() {
  streams::InputDevice& keyboard = streams::cin.device();
  if (tempconv_host_is_terminal(0) != 1) return read_byte(keyboard);
  return wait_for_key(keyboard);
}

}  // namespace tempconv::console
