// On POSIX, SIGPIPE ignored for the whole run, so that a write to a pipe
// whose reader has gone fails like any other write (EPIPE, the stream's
// failed state) instead of ending the process. The disposition is not put
// back: the last write of a run is the end-of-process flush.
//
// A constructor, so that nothing calls it: the build compiles this file
// into the program itself (src/process/CMakeLists.txt). Windows raises no
// such signal (WriteFile fails, reported as EPIPE), nor does the wasm32
// build's host, so their builds list no file for it.
#include <csignal>

namespace tempconv::process {

namespace {

// The action's mask applies only while a handler runs; an ignored signal
// runs none, so the zeroed one stands.
__attribute__((constructor)) void ignore_broken_pipes() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace

}  // namespace tempconv::process
