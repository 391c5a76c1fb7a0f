// The process entry of the wasm32 build. The run waits for its host (a
// line, a key) by unwinding to JavaScript and resuming later, so by the
// time it ends, main's first return has long gone to a caller that took it
// for the end: the status reaches the host only through exit, which then
// ends the run there and then, as main's return would natively.
#include <cstdlib>

#include "process/lifecycle.hpp"

int main() { std::exit(tempconv::process::run()); }
