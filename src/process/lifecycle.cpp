#include "process/lifecycle.hpp"

#include <cstdlib>

#include "app/dialogue.hpp"
#include "console/console.hpp"
#include "fpu/fp_environment.hpp"
#include "fpu/trap.hpp"
#include "process/broken_pipes.hpp"
#include "streams/streams.hpp"

namespace tempconv::process {

namespace {

extern "C" void normal_end() {
  streams::end_of_process_flush();
  fpu::restore_settings();
  restore_broken_pipes();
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
