// The 128-bit integer of the software extended type: the worked examples of
// its header, a table of carries, borrows and shift edges on every machine,
// and, where the compiler has its own 128-bit integer, a seeded sweep of
// every operation against it; in builds with internal checks, the
// division stopped outside its preconditions.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "fpu/uint128.hpp"

namespace {

using tempconv::fpu::divide_wide;
using tempconv::fpu::multiply_wide;
using tempconv::fpu::UInt128;

constexpr std::uint64_t kOnes = ~0ull;
constexpr std::uint64_t kTop = 1ull << 63;

::testing::AssertionResult equal(UInt128 got, std::uint64_t high, std::uint64_t low) {
  if (got.high() == high && got.low() == low) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << std::hex << "got {0x" << got.high() << ", 0x" << got.low() << "}, want {0x"
                                       << high << ", 0x" << low << "}";
}

TEST(UInt128, HeaderExamples) {
  EXPECT_TRUE(equal(multiply_wide(kOnes, kOnes), 0xFFFFFFFFFFFFFFFEull, 1));
  EXPECT_TRUE(equal(UInt128(1, 0) - UInt128(1), 0, kOnes));
  EXPECT_TRUE(equal(UInt128(1) << 127 >> 64, 0, kTop));
  const auto q = divide_wide(UInt128(3, 5), 2);
  EXPECT_TRUE(equal(q.quotient, 1, 0x8000000000000002ull));
  EXPECT_EQ(q.remainder, 1u);
}

TEST(UInt128, CarriesBorrowsAndShiftEdges) {
  EXPECT_TRUE(equal(UInt128(kOnes) + UInt128(1), 1, 0));
  EXPECT_TRUE(equal(UInt128(kOnes, kOnes) + UInt128(1), 0, 0));  // wraps as the built-in type does
  EXPECT_TRUE(equal(UInt128(0) - UInt128(1), kOnes, kOnes));
  EXPECT_TRUE(equal(UInt128(5, 0) - UInt128(1, 1), 3, kOnes));
  // Each 32-bit partial product carries into the high half.
  EXPECT_TRUE(equal(multiply_wide(0xFFFFFFFF00000000ull, 0xFFFFFFFFull), 0xFFFFFFFEull, 0x0000000100000000ull));
  EXPECT_TRUE(equal(multiply_wide(kTop, 2), 1, 0));
  EXPECT_TRUE(equal(multiply_wide(0, kOnes), 0, 0));

  const UInt128 x(0x0123456789ABCDEFull, 0xFEDCBA9876543210ull);
  EXPECT_TRUE(equal(x << 0, x.high(), x.low()));
  EXPECT_TRUE(equal(x >> 0, x.high(), x.low()));
  EXPECT_TRUE(equal(x << 4, 0x123456789ABCDEFFull, 0xEDCBA98765432100ull));
  EXPECT_TRUE(equal(x >> 4, 0x00123456789ABCDEull, 0xFFEDCBA987654321ull));
  EXPECT_TRUE(equal(x << 64, x.low(), 0));
  EXPECT_TRUE(equal(x >> 64, 0, x.high()));
  EXPECT_TRUE(equal(x << 127, kTop * (x.low() & 1), 0));
  EXPECT_TRUE(equal(x >> 127, 0, 0));
  EXPECT_TRUE(equal(UInt128(kTop, 0) >> 127, 0, 1));
  EXPECT_TRUE(equal(x << 128, 0, 0));
  EXPECT_TRUE(equal(x >> 200, 0, 0));

  EXPECT_EQ(UInt128(0).leading_bit(), -1);
  EXPECT_EQ(UInt128(1).leading_bit(), 0);
  EXPECT_EQ(UInt128(1, 0).leading_bit(), 64);
  EXPECT_EQ(UInt128(kTop, 0).leading_bit(), 127);

  // Order decided by the high half first, the low half only on a tie.
  EXPECT_LT(UInt128(0, kOnes), UInt128(1, 0));
  EXPECT_LT(UInt128(1, 0), UInt128(1, 1));
  EXPECT_GE(UInt128(1, 1), UInt128(1, 1));
  EXPECT_FALSE(UInt128(1, 1) < UInt128(1, 1));
}

TEST(UInt128, DivisionNeedsCorrectedDigits) {
  // Quotient digits whose first estimate from the top digits is too large
  // (by one and by two), a divisor far from normalised, and a quotient with
  // a high half.
  struct Case {
    std::uint64_t high, low, divisor, quotient_high, quotient_low, remainder;
  };
  const Case cases[] = {
      {0x7FFFFFFFFFFFFFFFull, kOnes, 0x8000000000000001ull, 0, 0xFFFFFFFFFFFFFFFEull, 1},
      {0x8000000000000000ull, 0, 0x8000000000000001ull, 0, 0xFFFFFFFFFFFFFFFEull, 0x0000000000000002ull},
      {0, 1000, 7, 0, 142, 6},
      {0x5, 0, 3, 1, 0xAAAAAAAAAAAAAAAAull, 2},
      {kOnes, kOnes, 1, kOnes, kOnes, 0},
      {kOnes, kOnes, kOnes, 1, 1, 0},
      {0x0000000100000000ull, 0, 0x00000001FFFFFFFFull, 0, 0x8000000040000000ull, 0x40000000ull},
  };
  for (const Case& c : cases) {
    const auto q = divide_wide(UInt128(c.high, c.low), c.divisor);
    EXPECT_TRUE(equal(q.quotient, c.quotient_high, c.quotient_low))
        << std::hex << c.high << ":" << c.low << " / " << c.divisor;
    EXPECT_EQ(q.remainder, c.remainder) << std::hex << c.high << ":" << c.low << " / " << c.divisor;
  }
}

// The division's preconditions are internal checks, on in the sanitizer and
// fuzz builds: a quotient too wide for its 64 bits (high >= divisor) and a
// zero divisor stop the run, naming the check, instead of giving wrong bits.
TEST(UInt128, DivisionOutsideItsPreconditionsStopsTheRun) {
#if TEMPCONV_ASSERTIONS
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::uint64_t remainder = 0;
  EXPECT_DEATH((void)tempconv::fpu::uint128_detail::divide_narrow(3, 0, 3, remainder),
               "internal check failed: .*uint128.hpp:[0-9]+: high < divisor");
  EXPECT_DEATH((void)divide_wide(UInt128(1, 0), 0), "internal check failed: .*uint128.hpp:[0-9]+: divisor != 0");
#else
  GTEST_SKIP() << "internal checks are off in this build (NDEBUG, no TEMPCONV_ASSERTIONS)";
#endif
}

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 Builtin;

UInt128 from_builtin(Builtin b) { return UInt128(static_cast<std::uint64_t>(b >> 64), static_cast<std::uint64_t>(b)); }

// Operands with long runs of ones and zeros as well as plain random ones,
// so that carries cross the halves and digit estimates need correcting.
std::uint64_t operand(std::mt19937_64& random) {
  const std::uint64_t r = random();
  switch (r % 4) {
    case 0: return random();
    case 1: return kOnes >> (random() % 64);
    case 2: return (kOnes << (random() % 64)) ^ (random() & 0xFF);
    default: return random() >> (random() % 64);
  }
}

TEST(UInt128, AgreesWithTheCompilersInteger) {
  std::mt19937_64 random(20261223);
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t ah = operand(random), al = operand(random), bh = operand(random), bl = operand(random);
    const Builtin a = (Builtin{ah} << 64) | al, b = (Builtin{bh} << 64) | bl;
    const UInt128 wa(ah, al), wb(bh, bl);
    const int n = static_cast<int>(random() % 128);
    ASSERT_TRUE(equal(wa + wb, from_builtin(a + b).high(), from_builtin(a + b).low()));
    ASSERT_TRUE(equal(wa - wb, from_builtin(a - b).high(), from_builtin(a - b).low()));
    ASSERT_TRUE(equal(wa << n, from_builtin(a << n).high(), from_builtin(a << n).low()));
    ASSERT_TRUE(equal(wa >> n, from_builtin(a >> n).high(), from_builtin(a >> n).low()));
    ASSERT_EQ(wa < wb, a < b);
    const Builtin product = Builtin{al} * bl;
    ASSERT_TRUE(equal(multiply_wide(al, bl), from_builtin(product).high(), from_builtin(product).low()));
    if (bl == 0) continue;
    const auto q = divide_wide(wa, bl);
    ASSERT_TRUE(equal(q.quotient, from_builtin(a / bl).high(), from_builtin(a / bl).low()))
        << std::hex << ah << ":" << al << " / " << bl;
    ASSERT_EQ(q.remainder, static_cast<std::uint64_t>(a % bl)) << std::hex << ah << ":" << al << " / " << bl;
  }
}
#endif

}  // namespace
