// The text console on a POSIX terminal, through a table of the calls it
// makes, so that tests can hand in a terminal of their own: one that
// records the modes set, the signal dispositions and masks, plays back
// bytes and poll results, interrupts a call, refuses a mode, or delivers a
// signal in the middle of a read by calling the catcher it was given.
//
// The work is split by concern, one file each:
//   terminal_calls_posix.cpp  the C library's table, kSystemTerminal
//   screen_posix.cpp          the controlling terminal, set_up and clrscr
//   key_wait_posix.cpp        the key wait begun and ended: signals, raw mode, paste
//   terminal_mode_posix.cpp   raw mode, entered and left
//   job_control_posix.cpp     the catchers of the ending and job-control signals
//   key_read_posix.cpp        getch: the key read with its gap
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <termios.h>
#include <time.h>

#include <cstddef>

#include "streams/devices.hpp"
#include "sys/sys_io.hpp"

namespace tempconv::console::posix {

// No object with cleanup is kept around a call that may throw (the key
// wait's block and unblock are a pair of calls for that reason): its
// cleanup would bring the C++ library's unwinder into the program. The
// calls made while signals are blocked (the mode and signal calls) say
// that they never throw; the others are cancellation points, which C
// libraries declare as possibly throwing.
struct TerminalCalls {
  sys::Calls io;                                                           // read, write, poll
  int (*get_mode)(int fd, struct termios* mode) noexcept;                  // tcgetattr
  int (*set_mode)(int fd, int when, const struct termios* mode) noexcept;  // tcsetattr
  int (*drain)(int fd);                                                    // tcdrain
  pid_t (*terminal_group)(int fd) noexcept;                                // tcgetpgrp
  pid_t (*own_group)() noexcept;                                           // getpgrp
  int (*open)(const char* path, int flags);                                // open
  int (*duplicate_from)(int fd, int lowest);                               // fcntl F_DUPFD_CLOEXEC
  int (*close)(int fd);                                                    // close
  int (*set_action)(int signal_number, const struct sigaction* action,     // sigaction
                    struct sigaction* previous) noexcept;
  int (*set_mask)(int how, const sigset_t* set, sigset_t* previous) noexcept;  // sigprocmask
  int (*raise)(int signal_number) noexcept;                                    // raise
  int (*clock)(clockid_t clock, struct timespec* now) noexcept;                // clock_gettime
};

// The C library's calls (terminal_calls_posix.cpp).
extern const TerminalCalls kSystemTerminal;

// Whether `fd` is this run's controlling terminal: the one terminal whose
// foreground group tcgetpgrp tells (any other, a file or a closed handle
// it refuses).
bool is_controlling_terminal(const TerminalCalls& calls, int fd);

// The controlling terminal (/dev/tty) opened for writing, on the lowest
// descriptor above 2, so that it never takes the place of a closed
// standard handle; -1 when there is none.
int open_display(const TerminalCalls& calls);

// The controlling terminal that set_up opened (screen_posix.cpp), or -1.
int display_descriptor();

// clrscr through `calls`, on the controlling terminal `display` (or -1).
void clrscr(const TerminalCalls& calls, int display);

// getch through `calls`: one key from handle 0 in raw mode, or
// its next byte when handle 0 is no terminal. Handle 0 is read through
// `keyboard`: the bytes it keeps come first and are within any gap (the
// program's is cin's device). Without one, through a device of its own
// over calls.io that keeps nothing. `display` is the controlling terminal
// (or -1); bracketed paste is switched on it during the wait when handle 0
// is that terminal.
int getch(const TerminalCalls& calls, streams::InputDevice& keyboard, int display = -1);
int getch(const TerminalCalls& calls, int display = -1);

}  // namespace tempconv::console::posix
