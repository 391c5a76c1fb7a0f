// run(): the start, the dialogue and the normal end of lifecycle.hpp.
#include "process/lifecycle.hpp"

#include "app/dialogue.hpp"
#include "console/console.hpp"
#include "fpu/fp_environment.hpp"
#include "streams/streams.hpp"

namespace tempconv::process {

namespace {

void start() {
  streams::set_up();
  console::set_up();
  fpu::establish_settings();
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
