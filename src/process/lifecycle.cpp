#include "process/lifecycle.hpp"

#include <csignal>

#include "app/dialogue.hpp"
#include "console/console.hpp"
#include "fpu/fp_environment.hpp"
#include "streams/streams.hpp"

namespace tempconv::process {

namespace {

// A write to a pipe whose reader has gone must fail like any other write
// (the stream's failed state), not end the process by a signal. Ignored for
// the rest of the run: the last write is the end-of-process flush, so a
// disposition put back after it could change nothing.
void ignore_broken_pipes() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
}

void start() {
  streams::set_up();
  console::set_up();
  fpu::establish_settings();
  ignore_broken_pipes();
}

// The flush runs here, before the status is chosen, and not from an exit
// handler: a result that never reached its file must not end with 0.
int end_normally() {
  const bool all_written = streams::end_of_process_flush();
  fpu::restore_settings();
  return normal_exit_status(streams::cin.failed(), !all_written);
}

}  // namespace

int normal_exit_status(bool input_failed, bool output_lost) {
  if (input_failed) return 1;
  return output_lost ? 2 : 0;
}

int run() {
  start();
  app::main();
  return end_normally();
}

}  // namespace tempconv::process
