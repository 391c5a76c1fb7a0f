// The key wait on POSIX, begun and ended (key_wait_posix.hpp).
#include "console/key_wait_posix.hpp"

#include <unistd.h>

#include "console/job_control_posix.hpp"
#include "console/terminal_mode_posix.hpp"

namespace tempconv::console::posix {

KeyWait key_wait{};

void begin_key_wait(const TerminalCalls& calls, const struct termios& found, int display) {
  const int paste = is_controlling_terminal(calls, STDIN_FILENO) ? display : -1;
  const sigset_t previous = block_signals(calls);
  // Only the pointer is kept, so the table must outlive the wait; enter_raw_mode reaches it
  // through key_wait, so the fields are filled first.
  key_wait.calls = &calls;
  key_wait.found = found;
  key_wait.raw = raw_mode(found);
  key_wait.paste = paste;
  catch_signals();
  // In the background this returns with raw_in still 0, and leave_raw_mode then has nothing to
  // undo.
  enter_raw_mode();
  unblock_signals(calls, previous);
}

void end_key_wait() {
  // Null until the first begin_key_wait, which must therefore come before this.
  const TerminalCalls& calls = *key_wait.calls;
  const sigset_t previous = block_signals(calls);
  leave_raw_mode();
  release_signals();
  unblock_signals(calls, previous);
}

}  // namespace tempconv::console::posix
