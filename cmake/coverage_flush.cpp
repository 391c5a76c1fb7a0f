// Linked into every program of a coverage build (TEMPCONV_COVERAGE), with
// _exit, raise and abort wrapped by the linker (--wrap): the counters are
// written before the process ends without running exit handlers (the
// abnormal end after a floating-point error, children of tests), by a
// signal (the key wait's re-raised signal) or by a failed internal check,
// which would otherwise lose them.
#include <signal.h>

extern "C" {

void __gcov_dump();
void __gcov_reset();
[[noreturn]] void __real__exit(int status);
int __real_raise(int signal_number);
[[noreturn]] void __real_abort();

[[noreturn]] void __wrap__exit(int status) {
  __gcov_dump();
  __real__exit(status);
}

// A raised signal may also stop the process and let it go on (SIGTSTP):
// the counters are zeroed after they are written, which lets the later
// exit write what runs after, added to the file.
int __wrap_raise(int signal_number) {
  __gcov_dump();
  __gcov_reset();
  return __real_raise(signal_number);
}

[[noreturn]] void __wrap_abort() {
  __gcov_dump();
  __real_abort();
}

}  // extern "C"
