// The console routines for the in-process dialogue target. The real ones talk
// to /dev/tty and read handle 0 of the fuzzing process itself; here clrscr
// only counts (and notes how much standard output had been written by then)
// and getch takes the next byte of the fake standard input, past whatever
// cin holds, as the real one does when handle 0 is not a terminal.
#include "fuzz/fake_console.hpp"
#include "console/console.hpp"

#include <unistd.h>

#include "fuzz/fake_device.hpp"
#include "sys/sys_io.hpp"

namespace tempconv::fuzz {

ConsoleLog& console_log() {
  static ConsoleLog log;
  return log;
}

}  // namespace tempconv::fuzz

namespace tempconv::console {

void set_up() {}

void clrscr() {
  fuzz::ConsoleLog& log = fuzz::console_log();
  if (log.clears++ == 0) log.output_before_clear = fuzz::fake_output().written.size();
}

int getch() {
  ++fuzz::console_log().keys;
  unsigned char byte = 0;
  if (sys::read_some(fuzz::fake_calls(), STDIN_FILENO, &byte, 1) != 1) return -1;
  return byte;
}

}  // namespace tempconv::console
