#include "process/broken_pipes.hpp"

#include <csignal>

namespace tempconv::process {

namespace {

struct SavedHandlers {
  struct sigaction pipe;
  bool saved;
};

// The SIGPIPE disposition found at start, put back at the normal end.
SavedHandlers saved_handlers{};

}  // namespace

void ignore_broken_pipes() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  saved_handlers.saved = ::sigaction(SIGPIPE, &ignore, &saved_handlers.pipe) == 0;
}

void restore_broken_pipes() {
  if (!saved_handlers.saved) return;
  ::sigaction(SIGPIPE, &saved_handlers.pipe, nullptr);
  saved_handlers.saved = false;
}

}  // namespace tempconv::process
