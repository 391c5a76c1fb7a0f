#include "process/broken_pipes.hpp"

#include <csignal>

namespace tempconv::process {

// Its mask stays zeroed: a mask applies only while a handler runs.
void ignore_broken_pipes() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace tempconv::process
