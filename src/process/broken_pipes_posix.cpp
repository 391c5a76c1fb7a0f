#include "process/broken_pipes.hpp"

#include <csignal>

namespace tempconv::process {

void ignore_broken_pipes() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  // The zeroed set is already empty on glibc and musl, but how a set is laid
  // out is the C library's business: sigemptyset is the documented way.
  // (signal() would say it in one call, and cost 20 more instructions.)
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace tempconv::process
