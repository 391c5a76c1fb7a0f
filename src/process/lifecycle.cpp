#include "process/lifecycle.hpp"

#include "app/dialogue.hpp"
#include "console/console.hpp"
#include "fpu/fp_environment.hpp"
#include "process/broken_pipes.hpp"
#include "streams/streams.hpp"

namespace tempconv::process {

namespace {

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
  // No test can tell this step from its absence: nothing computes after it
  // and the unit's state ends with the process. It is the normal end's own
  // step all the same, and run() leaves the unit as it found it.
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
