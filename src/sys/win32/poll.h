// The names of <poll.h> that the system-call seam declares its wait with,
// for Windows, which has no such header (sys_io_win32.cpp says why the wait
// is never needed there).
#pragma once

struct pollfd {
  int fd;
  short events;
  short revents;
};

typedef unsigned long nfds_t;

#define POLLIN 0x0001
#define POLLOUT 0x0004
#define POLLERR 0x0008
#define POLLHUP 0x0010
