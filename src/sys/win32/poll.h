// The names of <poll.h> that the system-call seam declares its wait with,
// for Windows, which has no such header. Windows never needs the wait: a
// standard handle there is never non-blocking, so no read or write reports
// EAGAIN, and sys::system_poll only says "ready".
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
