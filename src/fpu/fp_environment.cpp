// The settings of fp_environment.hpp: on x86 loaded into the x87 and SSE
// control registers, elsewhere through <cfenv>.
#include "fpu/fp_environment.hpp"

#include <cfenv>

#include "fpu/extended.hpp"

namespace tempconv::fpu {

namespace {

struct SavedEnvironment {
  std::fenv_t env;
  // The SSE control/status register, kept apart from env: MinGW's fegetenv
  // leaves it out and its fesetenv does not put it back.
  unsigned mxcsr;
  bool saved;
};

// The environment found at start; the only floating-point state the program keeps.
SavedEnvironment saved_environment{};

}  // namespace

void establish_settings() {
  if (!saved_environment.saved) {
    std::fegetenv(&saved_environment.env);
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("stmxcsr %0" : "=m"(saved_environment.mxcsr));
#endif
    saved_environment.saved = true;
  }
#if defined(__x86_64__) || defined(__i386__)
  const unsigned short control = kX87ControlWord;
  asm volatile("fldcw %0" ::"m"(control));
  const unsigned mxcsr = kMxcsr;
  asm volatile("ldmxcsr %0" ::"m"(mxcsr));
#else
  std::fesetround(FE_TONEAREST);
#endif
  Extended::clear();
}

void restore_settings() {
  if (!saved_environment.saved) return;
  std::fesetenv(&saved_environment.env);
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("ldmxcsr %0" ::"m"(saved_environment.mxcsr));
#endif
}

}  // namespace tempconv::fpu
