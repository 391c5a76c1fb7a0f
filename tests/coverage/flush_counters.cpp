// Linked into every program of a coverage build (TEMPCONV_COVERAGE), with
// _exit and raise wrapped by the linker (--wrap): the counters are written
// before the process ends without running exit handlers (the abnormal end
// after a floating-point error, children of tests) or by a signal (the key
// wait's re-raised signal), which would otherwise lose them.
#include <signal.h>

extern "C" {

void __gcov_dump();
[[noreturn]] void __real__exit(int status);
int __real_raise(int signal_number);

[[noreturn]] void __wrap__exit(int status) {
  __gcov_dump();
  __real__exit(status);
}

int __wrap_raise(int signal_number) {
  __gcov_dump();
  return __real_raise(signal_number);
}

}  // extern "C"
