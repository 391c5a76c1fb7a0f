// The floating-point settings of the run, and that the environment found at
// start comes back at the end.
#include "fpu/fp_environment.hpp"

#include <gtest/gtest.h>

#include <cfenv>

namespace {

#if defined(__x86_64__) || defined(__i386__)
unsigned short x87_control_word() {
  unsigned short control;
  asm volatile("fnstcw %0" : "=m"(control));
  return control;
}
unsigned mxcsr() {
  unsigned value;
  asm volatile("stmxcsr %0" : "=m"(value));
  return value;
}
void set_x87_control_word(unsigned short control) { asm volatile("fldcw %0" ::"m"(control)); }

TEST(FpEnvironment, SettingsAreEstablishedAndTheStartingEnvironmentRestored) {
  // Start from something unusual: 53-bit precision, rounding up, FTZ on.
  std::fenv_t original;
  std::fegetenv(&original);
  set_x87_control_word(0x0A7F);
  const unsigned odd_mxcsr = 0x1F80 | 0x8000 | 0x4000;
  asm volatile("ldmxcsr %0" ::"m"(odd_mxcsr));

  tempconv::fpu::establish_settings();
  EXPECT_EQ(x87_control_word() & 0x1F3F, tempconv::fpu::kX87ControlWord);
  EXPECT_EQ(mxcsr() & 0xFFC0, tempconv::fpu::kMxcsr);
  tempconv::fpu::restore_settings();
  EXPECT_EQ(x87_control_word() & 0x0F3F, 0x0A3F);
  EXPECT_EQ(mxcsr() & 0xFFC0, odd_mxcsr);
  tempconv::fpu::restore_settings();  // a second restore changes nothing
  EXPECT_EQ(x87_control_word() & 0x0F3F, 0x0A3F);

  std::fesetenv(&original);
}
#endif

TEST(FpEnvironment, RoundingIsToNearestUnderTheSettings) {
  std::fenv_t original;
  std::fegetenv(&original);
  std::fesetround(FE_UPWARD);
  tempconv::fpu::establish_settings();
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
  tempconv::fpu::restore_settings();
  std::fesetenv(&original);
}

// The environment is saved at the first call only: settings changed between
// two calls are not what the end puts back. (Whatever the first call of this
// process saw, it was not rounding toward zero, which nothing else sets.)
TEST(FpEnvironment, OnlyTheFirstCallSavesTheEnvironment) {
  std::fenv_t original;
  std::fegetenv(&original);
  tempconv::fpu::establish_settings();
  std::fesetround(FE_TOWARDZERO);
  tempconv::fpu::establish_settings();
  tempconv::fpu::restore_settings();
  EXPECT_NE(std::fegetround(), FE_TOWARDZERO);
  std::fesetenv(&original);
}

}  // namespace
