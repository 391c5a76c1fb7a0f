// clrscr on POSIX: the controlling terminal, opened once at start on a
// descriptor of its own, and the clear sent to it, never to handle 1, and
// only while the run is in the terminal's foreground.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/console.hpp"
#include "console/console_posix.hpp"
#include "console/terminal.hpp"
#include "sys/sys_io.hpp"

namespace tempconv::console {

namespace {

// The controlling terminal, opened once at start; -1 when there is none or
// it cannot erase.
struct Display {
  int fd = -1;
};
Display display;

bool declares_itself_dumb(const char* term) { return term != nullptr && std::strcmp(term, "dumb") == 0; }

// Whether this run's process group is the terminal's foreground group.
bool in_foreground_of(const posix::TerminalCalls& calls, int fd) {
  return calls.terminal_group(fd) == calls.own_group();
}

// tcdrain from a background process group stops it with SIGTTOU, as the
// terminal stops any background job that touches it, until `fg` puts it in
// the foreground; there it returns at once, nothing having been written
// yet. False when the terminal will never be this run's: a background
// group that no shell can bring back (EIO).
bool wait_until_in_foreground(const posix::TerminalCalls& calls, int fd) {
  for (;;) {
    if (calls.drain(fd) == 0) return true;
    if (errno != EINTR) return false;
  }
}

// A run in the background (tempconv &) must not wipe the screen the shell
// is using. Its output on the terminal: it stops until `fg` and then
// clears, so that the prompts appear on a clean screen. Its output
// elsewhere (a file, a pipe): the screen is left alone and the run goes on.
// The process group is asked again after the drain, since a run with
// SIGTTOU ignored or blocked is not stopped by it and is still in the
// background.
bool may_clear(const posix::TerminalCalls& calls, int fd) {
  if (in_foreground_of(calls, fd)) return true;
  if (!posix::is_controlling_terminal(calls, STDOUT_FILENO)) return false;
  return wait_until_in_foreground(calls, fd) && in_foreground_of(calls, fd);
}

}  // namespace

namespace posix {

bool is_controlling_terminal(const TerminalCalls& calls, int fd) { return calls.terminal_group(fd) >= 0; }

// open() takes the lowest free number: with standard output closed
// (tempconv >&-) the prompts would appear on the terminal instead of
// failing. O_NOCTTY: a process without a terminal must not acquire one.
int open_display(const TerminalCalls& calls) {
  const int opened = calls.open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (opened < 0) return -1;
  const int moved = calls.duplicate_from(opened, STDERR_FILENO + 1);
  (void)calls.close(opened);
  return moved;
}

int display_descriptor() { return display.fd; }

void clrscr(const TerminalCalls& calls, int fd) {
  if (fd < 0 || !may_clear(calls, fd)) return;
  (void)sys::write_all(calls.io, fd, kClear, length_of(kClear));
}

}  // namespace posix

void set_up() {
  if (declares_itself_dumb(std::getenv("TERM"))) return;
  display.fd = posix::open_display(posix::kSystemTerminal);
}

void clrscr() { posix::clrscr(posix::kSystemTerminal, display.fd); }

}  // namespace tempconv::console
