// On POSIX, SIGPIPE ignored for the whole run, so that a write to a pipe
// whose reader has gone fails like any other write (EPIPE, the stream's
// failed state) instead of ending the process. Nothing puts the disposition
// back: the end-of-process flush is the last write. Windows and the wasm32
// host raise no such signal, and their builds list no file for it.
#include <csignal>

namespace tempconv::process {

namespace {

// A constructor, compiled into the program only (src/process/CMakeLists.txt).
// The action's mask applies only while a handler runs; an ignored signal
// runs none.
__attribute__((constructor)) void ignore_broken_pipes() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace

}  // namespace tempconv::process
