#include "process/lifecycle.hpp"

#include <csignal>
#include <cstdlib>

#include "app/dialogue.hpp"
#include "console/console.hpp"
#include "fpu/fp_environment.hpp"
#include "fpu/trap.hpp"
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

extern "C" void normal_end() {
  streams::end_of_process_flush();
  fpu::restore_settings();
}

void start() {
  streams::set_up();
  console::set_up();
  fpu::establish_settings();
  ignore_broken_pipes();
  // Without its flush the run would lose its output: no point going on.
  if (std::atexit(normal_end) != 0) fpu::abnormal_end();
}

}  // namespace

int normal_exit_status(bool input_failed) { return input_failed ? 1 : 0; }

int run() {
  start();
  app::main();
  return normal_exit_status(streams::cin.failed());
}

}  // namespace tempconv::process
