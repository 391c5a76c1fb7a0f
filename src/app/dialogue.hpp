// The conversion dialogue: clear the screen, ask for a temperature and a
// choice, compute both conversions, write the chosen one, wait for a key.
#pragma once

namespace tempconv::app {

// The program's own routine, called once by the process start.
void main();

}  // namespace tempconv::app
