// X87Extended::raised() on its own: the conditions of both flag registers,
// the x87 status word and the SSE status (the program's doubles and floats
// are computed there on x86-64), and nothing else of the status word. On
// 32-bit x86 raised() asks the C library for the SSE side
// (raised_by_library); each case reads both ways, so x86-64 checks that way
// too.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "fpu/conditions.hpp"
#include "fpu/extended_x87.hpp"
#include "fpu/fp_environment.hpp"

namespace {

using tempconv::fpu::kDenormal;
using tempconv::fpu::kDivideByZero;
using tempconv::fpu::kInexact;
using tempconv::fpu::kInvalid;
using tempconv::fpu::kOverflow;
using tempconv::fpu::kUnderflow;
using tempconv::fpu::X87Extended;

class X87Flags : public ::testing::Test {
 protected:
  void SetUp() override { tempconv::fpu::establish_settings(); }
  void TearDown() override { tempconv::fpu::restore_settings(); }
};

// raised(), and the same read through the C library.
unsigned raised_both_ways() {
  const unsigned direct = X87Extended::raised();
  EXPECT_EQ(X87Extended::raised_by_library(), direct) << "through the C library";
  return direct;
}

// Operands the compiler cannot fold, so each operation runs, and raises, here.
volatile float subnormal_float = 0x1p-149f;
volatile double one = 1.0;
volatile double zero = 0.0;
volatile double subnormal_double = 0x1p-1070;
volatile double three = 3.0;
volatile double largest_double = 0x1.fffffffffffffp+1023;
volatile double smallest_normal_double = 0x1p-1022;

// The condition each operation raises, seen by raised(), and nothing once
// cleared again:
// - only the x87 unit: loading a subnormal float raises its denormal flag;
// - each IEEE condition of double precision (invalid, division by zero,
//   overflow, underflow, inexact): in the SSE unit on x86-64, in the x87
//   unit where doubles are computed there (a double's overflow and
//   underflow when it is stored);
// - the SSE unit's denormal-operand flag is none of the conditions the C
//   library reports, and raised() leaves it out too; the x87 unit's (where
//   doubles are computed there) is reported.
TEST_F(X87Flags, TheConditionOfAnOperationInEitherUnit) {
#if defined(__SSE2_MATH__)
  constexpr unsigned kDoubleDenormal = 0u;
#else
  constexpr unsigned kDoubleDenormal = kDenormal;
#endif
  const struct {
    const char* name;
    void (*operation)();
    unsigned raised;
  } cases[] = {
      {"a subnormal float widened",
       [] {
         X87Extended x = X87Extended::widen(subnormal_float);
         x.settle();
       },
       kDenormal},
      {"one divided by zero in double precision",
       [] {
         volatile double quotient = one / zero;
         (void)quotient;
       },
       kDivideByZero},
      {"zero divided by zero in double precision",
       [] {
         volatile double quotient = zero / zero;
         (void)quotient;
       },
       kInvalid},
      {"the largest double doubled",
       [] {
         volatile double twice = largest_double * 2.0;
         (void)twice;
       },
       kOverflow | kInexact},
      {"the smallest normal double times 2^-60, below every subnormal",
       [] {
         volatile double product = smallest_normal_double * 0x1p-60;
         (void)product;
       },
       kUnderflow | kInexact},
      {"one divided by three in double precision",
       [] {
         volatile double third = one / three;
         (void)third;
       },
       kInexact},
      {"a subnormal double doubled",
       [] {
         volatile double twice = subnormal_double * 2.0;  // exact: no underflow, no inexact
         (void)twice;
       },
       kDoubleDenormal},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    X87Extended::clear();
    c.operation();
    EXPECT_EQ(raised_both_ways(), c.raised);
    X87Extended::clear();
    EXPECT_EQ(raised_both_ways(), 0u);
  }
}

// The status word holds more than the conditions: the condition codes C0 to
// C3 (bits 8, 9, 10, 14), the stack top (11 to 13) and the stack-fault bit
// (6), which comes with an invalid operation on a stack the program never
// over- or underflows. Set all of them but the stack top and the error
// summary (which would make the next instruction trap) through the saved
// environment: raised() gives the two conditions set among them.
TEST_F(X87Flags, TheRestOfTheStatusWordIsMaskedOut) {
  X87Extended::clear();
  unsigned char environment[28];
  asm volatile("fnstenv %0" : "=m"(environment));
  std::uint16_t status;
  std::memcpy(&status, environment + 4, sizeof status);
  status = static_cast<std::uint16_t>((status & 0x3800u) | 0x4700u | 0x0040u | kDenormal | kInexact);
  std::memcpy(environment + 4, &status, sizeof status);
  asm volatile("fldenv %0" ::"m"(environment));
  EXPECT_EQ(raised_both_ways(), kDenormal | kInexact);
  // clear() empties the conditions; the condition codes and the stack-fault
  // bit stay, and still count for nothing.
  X87Extended::clear();
  EXPECT_EQ(raised_both_ways(), 0u);
}

}  // namespace
