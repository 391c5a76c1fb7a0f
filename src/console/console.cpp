#include "console.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "sys_io.hpp"

namespace tempconv::console {

void set_up() {}

void clrscr() {
  const int fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  // Cursor home, then erase the whole display in the current attribute.
  static constexpr char kClear[] = "\x1b[H\x1b[2J";
  (void)sys::write_all(sys::system_calls(), fd, kClear, sizeof kClear - 1);
  ::close(fd);
}

int getch() {
  unsigned char byte = 0;
  if (sys::read_some(sys::system_calls(), STDIN_FILENO, &byte, 1) != 1) return -1;
  return byte;
}

}  // namespace tempconv::console
