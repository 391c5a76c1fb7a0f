// The console of the wasm32 build: the screen and the key wait are the
// JavaScript host's (sys/wasm/host.hpp): under node the terminal node runs
// in, in a browser the page's terminal. The rules are the terminal ones
// (console.hpp): the clear goes to the screen, never to handle 1; the key
// wait takes one key, parsed by the same key grammar with the same gap.
#include <cstdint>

#include "console/console.hpp"
#include "console/key_sequence.hpp"
#include "sys/sys_io.hpp"
#include "sys/wasm/host.hpp"

namespace tempconv::console {

namespace {

// The gap that ends a key of several bytes, as on a terminal: all bytes of
// one key arrive within a millisecond or two, two key presses ~100 ms apart.
constexpr int kKeyGapMilliseconds = 50;

bool has_screen = false;

int read_byte(int fd) {
  unsigned char byte = 0;
  if (sys::read_some(sys::kSystemCalls, fd, &byte, 1) != 1) return -1;
  return byte;
}

int wait_for_key() {
  tempconv_host_key_wait_begin();
  const int first = tempconv_host_key_byte(-1);
  const int key = first < 0 ? -1 : finish_key(first, [] { return tempconv_host_key_byte(kKeyGapMilliseconds); });
  tempconv_host_key_wait_end();
  return key;
}

}  // namespace

void set_up() { has_screen = tempconv_host_open_screen() == 1; }

void clrscr() {
  if (!has_screen) return;
  static constexpr char kClear[] = "\x1b[H\x1b[2J";
  tempconv_host_write_screen(kClear, sizeof kClear - 1);
}

int getch() {
  if (tempconv_host_is_terminal(0) != 1) return read_byte(0);
  return wait_for_key();
}

}  // namespace tempconv::console
