// The console routines for the in-process dialogue target. The dialogue's
// library holds app::main, which calls them, so the target is linked with
// these stand-ins instead of the real ones (which talk to /dev/tty and read
// handle 0 of the fuzzing process itself). app::converse must never reach
// them: they only count their calls, and the target checks the counts.
#include "fuzz/fake_console.hpp"
#include "console/console.hpp"

namespace tempconv::fuzz {

ConsoleLog& console_log() {
  static ConsoleLog log;
  return log;
}

}  // namespace tempconv::fuzz

namespace tempconv::console {

void set_up() {}

void clrscr() { ++fuzz::console_log().clears; }

int getch() {
  ++fuzz::console_log().keys;
  return -1;
}

}  // namespace tempconv::console
