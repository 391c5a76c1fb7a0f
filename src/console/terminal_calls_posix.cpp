// The POSIX console's table of the C library's own terminal calls.
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "console/console_posix.hpp"

namespace tempconv::console::posix {

namespace {

// The C library's own functions, each as the table spells it: not every C
// library declares them as not throwing, and open and fcntl take a variable
// argument list where the console makes one use of each.
int get_mode(int fd, struct termios* mode) noexcept { return ::tcgetattr(fd, mode); }
int set_mode(int fd, int when, const struct termios* mode) noexcept { return ::tcsetattr(fd, when, mode); }
int drain(int fd) { return ::tcdrain(fd); }
pid_t terminal_group(int fd) noexcept { return ::tcgetpgrp(fd); }
pid_t own_group() noexcept { return ::getpgrp(); }
int open_path(const char* path, int flags) { return ::open(path, flags); }
int duplicate_from(int fd, int lowest) { return ::fcntl(fd, F_DUPFD_CLOEXEC, lowest); }
int close_fd(int fd) { return ::close(fd); }
int set_action(int signal_number, const struct sigaction* action, struct sigaction* previous) noexcept {
  return ::sigaction(signal_number, action, previous);
}
int set_mask(int how, const sigset_t* set, sigset_t* previous) noexcept { return ::sigprocmask(how, set, previous); }
int raise_signal(int signal_number) noexcept { return ::raise(signal_number); }
int clock_time(clockid_t clock, struct timespec* now) noexcept { return ::clock_gettime(clock, now); }

}  // namespace

constexpr TerminalCalls kSystemTerminal{
    {sys::system_read, sys::system_write, sys::system_poll},
    get_mode,
    set_mode,
    drain,
    terminal_group,
    own_group,
    open_path,
    duplicate_from,
    close_fd,
    set_action,
    set_mask,
    raise_signal,
    clock_time,
};

}  // namespace tempconv::console::posix
