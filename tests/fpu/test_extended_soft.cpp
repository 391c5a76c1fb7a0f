// The software extended type on its own, on every machine: worked cases with
// their exact encodings and conditions (the same table holds for the x87 type
// where there is one), the worked examples of extended_contract.hpp on both
// types, and a digest of its outcomes over seeded operands that must equal
// the digest of the x87 unit's outcomes, recorded on x86-64.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "fpu/conditions.hpp"
#include "fpu/fp_environment.hpp"
#include "support/extended_differential.hpp"

namespace {

using namespace tempconv::differential;
using namespace tempconv::fpu;

enum class Op {
  add,
  subtract,
  multiply,
  divide,
  equal,
  less,
  less_equal,
  to_float,
  to_double,
  truncate,
  widen_float,
  widen_double
};

struct Case {
  const char* what;
  Op op;
  Bits80 a;
  Bits80 b;              // unused by one-operand operations
  std::uint64_t result;  // significand, float/double bits, integer or truth value
  std::uint16_t result_sign_exponent;
  unsigned conditions;
};

constexpr std::uint64_t kTop = 1ull << 63;
constexpr Bits80 kOne{0x3FFF, kTop};
constexpr Bits80 kThree{0x4000, 3ull << 62};
constexpr Bits80 kZero{0, 0};
constexpr Bits80 kInfinity{0x7FFF, kTop};
constexpr Bits80 kQuietNan{0x7FFF, 3ull << 62};
constexpr Bits80 kLargest{0x7FFE, ~0ull};
constexpr Bits80 kSmallestNormal{0x0001, kTop};
constexpr Bits80 kSmallestSubnormal{0x0000, 1};
// 0x1.fffffep127, the largest single value, and half its ulp above it.
constexpr Bits80 kFloatMax{0x407E, 0xFFFFFF0000000000ull};
constexpr Bits80 kFloatMaxPlusHalfUlp{0x407E, 0xFFFFFF8000000000ull};
constexpr Bits80 kFloatMaxPlusLessThanHalfUlp{0x407E, 0xFFFFFF7FFFFFFFFFull};
constexpr std::uint16_t kIndefinite = 0xFFFF;
constexpr std::uint64_t kIndefiniteSignificand = 3ull << 62;

// Each value derived by hand from the exact result and the rule that rounds it.
// clang-format off
const Case kCases[] = {
    // 1/3 = 0x0.5555...: 64 bits of 1010... then 1010... > half, rounded up.
    {"1 / 3", Op::divide, kOne, kThree, 0xAAAAAAAAAAAAAAABull, 0x3FFD, kInexact},
    {"1 + 2^-64, a tie, to even", Op::add, kOne, {0x3FBF, kTop}, kTop, 0x3FFF, kInexact},
    {"(1 + 2^-63) + 2^-64, a tie, to even", Op::add, {0x3FFF, kTop | 1}, {0x3FBF, kTop}, kTop | 2, 0x3FFF, kInexact},
    {"1 - 2^-65, a tie, to even", Op::subtract, kOne, {0x3FBE, kTop}, kTop, 0x3FFF, kInexact},
    {"largest x 3 overflows", Op::multiply, kLargest, kThree, kTop, 0x7FFF, kOverflow | kInexact},
    {"largest + largest overflows", Op::add, kLargest, kLargest, kTop, 0x7FFF, kOverflow | kInexact},
    {"smallest normal / 3, a subnormal", Op::divide, kSmallestNormal, kThree, 0x2AAAAAAAAAAAAAABull, 0x0000,
     kUnderflow | kInexact},
    {"smallest normal / 2, tiny and exact", Op::divide, kSmallestNormal, {0x4000, kTop}, 1ull << 62, 0x0000, 0},
    {"smallest subnormal / 2, a tie, to zero", Op::divide, kSmallestSubnormal, {0x4000, kTop}, 0, 0x0000,
     kDenormal | kUnderflow | kInexact},
    {"subnormal + subnormal carries into the normal range", Op::add, {0, kTop - 1}, {0, 1}, kTop, 0x0001, kDenormal},
    {"pseudo-denormal + 0 takes the normal encoding", Op::add, {0, kTop}, kZero, kTop, 0x0001, kDenormal},
    {"x - x is +0", Op::subtract, kThree, kThree, 0, 0x0000, 0},
    {"-0 + -0 is -0", Op::add, {0x8000, 0}, {0x8000, 0}, 0, 0x8000, 0},
    {"inf - inf is invalid", Op::subtract, kInfinity, kInfinity, kIndefiniteSignificand, kIndefinite, kInvalid},
    {"0 x inf is invalid", Op::multiply, kZero, kInfinity, kIndefiniteSignificand, kIndefinite, kInvalid},
    {"0 / 0 is invalid", Op::divide, kZero, kZero, kIndefiniteSignificand, kIndefinite, kInvalid},
    {"1 / 0 divides by zero", Op::divide, kOne, kZero, kTop, 0x7FFF, kDivideByZero},
    {"subnormal / 0 divides by zero, no denormal", Op::divide, kSmallestSubnormal, kZero, kTop, 0x7FFF, kDivideByZero},
    {"an unnormal is invalid", Op::add, {0x3FFF, 1ull << 62}, kOne, kIndefiniteSignificand, kIndefinite, kInvalid},
    // The quotient's sticky bit: 1 / (2 - 2^-63) = 2^-1 / (1 - 2^-64)
    // = 2^-1 (1 + 2^-64 + 2^-128 + ...). At exponent -1 an ulp is 2^-64, so
    // the excess 2^-65 + 2^-129 + ... is half an ulp and more: up. Only the
    // remainder left after the guard bits tells it from a tie, which would
    // go down to even.
    {"1 / (2 - 2^-63), a remainder past the guard bits, up", Op::divide, kOne, {0x3FFF, ~0ull}, kTop | 1, 0x3FFE,
     kInexact},
    // Alignment of a far smaller addend: the bits shifted out are kept as a
    // sticky bit. 2^-64 + 2^-127 added to 1 is half an ulp (2^-63) and more:
    // up; without the 2^-127 it would be a tie, to even (1).
    {"1 + (2^-64 + 2^-127), half an ulp and more, up", Op::add, kOne, {0x3FBF, kTop | 1}, kTop | 1, 0x3FFF, kInexact},
    // (1 + 2^-62) - (2^-64 + 2^-127) = 1 + 3 x 2^-64 - 2^-127: just under the
    // midpoint of 1 + 2^-63 and 1 + 2^-62, down to the odd one.
    {"(1 + 2^-62) - (2^-64 + 2^-127), just under a tie, down", Op::subtract, {0x3FFF, kTop | 2}, {0x3FBF, kTop | 1},
     kTop | 1, 0x3FFF, kInexact},
    // 127, 128 and 129 places apart, and as far apart as finite values go:
    // the result is the larger operand, inexact.
    {"1 + 2^-127", Op::add, kOne, {0x3F80, kTop}, kTop, 0x3FFF, kInexact},
    {"1 - 2^-128", Op::subtract, kOne, {0x3F7F, kTop}, kTop, 0x3FFF, kInexact},
    {"1 - 2^-129", Op::subtract, kOne, {0x3F7E, kTop}, kTop, 0x3FFF, kInexact},
    {"largest - smallest normal", Op::subtract, kLargest, kSmallestNormal, ~0ull, 0x7FFE, kInexact},
    {"smallest normal - largest", Op::subtract, kSmallestNormal, kLargest, ~0ull, 0xFFFE, kInexact},
    {"quiet NaN passes quietly", Op::multiply, kQuietNan, kThree, 3ull << 62, 0x7FFF, 0},
    {"signalling NaN is made quiet", Op::add, {0x7FFF, kTop | 5}, kOne, (3ull << 62) | 5, 0x7FFF, kInvalid},
    {"of two NaNs, the larger significand", Op::add, {0xFFFF, (3ull << 62) | 1}, kQuietNan, (3ull << 62) | 1, 0xFFFF, 0},
    {"of two NaNs with one significand, the positive (second)", Op::add, {0xFFFF, (3ull << 62) | 1},
     {0x7FFF, (3ull << 62) | 1}, (3ull << 62) | 1, 0x7FFF, 0},
    {"of two NaNs with one significand, the positive (first)", Op::multiply, {0x7FFF, (3ull << 62) | 1},
     {0xFFFF, (3ull << 62) | 1}, (3ull << 62) | 1, 0x7FFF, 0},

    {"quiet NaN == NaN: false, quietly", Op::equal, kQuietNan, kQuietNan, 0, 0, 0},
    {"quiet NaN < 1: false, invalid", Op::less, kQuietNan, kOne, 0, 0, kInvalid},
    {"-0 == +0", Op::equal, {0x8000, 0}, kZero, 1, 0, 0},
    {"-inf < largest", Op::less, {0xFFFF, kTop}, kLargest, 1, 0, 0},
    {"pseudo-denormal == smallest normal", Op::equal, {0, kTop}, kSmallestNormal, 1, 0, kDenormal},
    // Zeros and infinities in the order: -inf < -finite < -0 == +0 < +finite < +inf.
    {"0 < inf", Op::less, kZero, kInfinity, 1, 0, 0},
    {"inf < 0: false", Op::less, kInfinity, kZero, 0, 0, 0},
    {"largest < inf", Op::less, kLargest, kInfinity, 1, 0, 0},
    {"inf < inf: false", Op::less, kInfinity, kInfinity, 0, 0, 0},
    {"inf == inf", Op::equal, kInfinity, kInfinity, 1, 0, 0},
    {"-inf == inf: false", Op::equal, {0xFFFF, kTop}, kInfinity, 0, 0, 0},
    {"0 == inf: false", Op::equal, kZero, kInfinity, 0, 0, 0},
    {"-inf < -0", Op::less, {0xFFFF, kTop}, {0x8000, 0}, 1, 0, 0},
    {"-0 < 0: false", Op::less, {0x8000, 0}, kZero, 0, 0, 0},
    {"0 < smallest subnormal", Op::less, kZero, kSmallestSubnormal, 1, 0, kDenormal},
    {"-smallest subnormal < -0", Op::less, {0x8000, 1}, {0x8000, 0}, 1, 0, kDenormal},
    {"-0 <= 0", Op::less_equal, {0x8000, 0}, kZero, 1, 0, 0},
    {"inf <= largest: false", Op::less_equal, kInfinity, kLargest, 0, 0, 0},
    {"-inf <= -inf", Op::less_equal, {0xFFFF, kTop}, {0xFFFF, kTop}, 1, 0, 0},
    {"1 <= 0: false", Op::less_equal, kOne, kZero, 0, 0, 0},
    {"-1 <= -0", Op::less_equal, {0xBFFF, kTop}, {0x8000, 0}, 1, 0, 0},

    {"1 + 2^-24 to single, a tie, to even", Op::to_float, {0x3FFF, kTop | (1ull << 39)}, {}, 0x3F800000, 0, kInexact},
    {"1 + 3 x 2^-24 to single, a tie, to even", Op::to_float, {0x3FFF, kTop | (3ull << 39)}, {}, 0x3F800002, 0,
     kInexact},
    {"largest single", Op::to_float, kFloatMax, {}, 0x7F7FFFFF, 0, 0},
    {"largest single + half ulp overflows", Op::to_float, kFloatMaxPlusHalfUlp, {}, 0x7F800000, 0,
     kOverflow | kInexact},
    {"largest single + under half ulp stays", Op::to_float, kFloatMaxPlusLessThanHalfUlp, {}, 0x7F7FFFFF, 0,
     kInexact},
    {"1.5 x 2^-149 to single, a tie, to even", Op::to_float, {0x3F6A, 3ull << 62}, {}, 0x00000002, 0,
     kUnderflow | kInexact},
    {"2^-150 to single, a tie, to zero", Op::to_float, {0x3F69, kTop}, {}, 0x00000000, 0, kUnderflow | kInexact},
    {"2^-150 and a bit to single", Op::to_float, {0x3F69, kTop | 1}, {}, 0x00000001, 0, kUnderflow | kInexact},
    // Rounded with unbounded exponent it is 2^-126: not tiny, so no underflow.
    {"(1 - 2^-25) x 2^-126 to single rounds up to normal", Op::to_float, {0x3F80, ~0ull << 39}, {}, 0x00800000, 0,
     kInexact},
    {"infinity to single", Op::to_float, kInfinity, {}, 0x7F800000, 0, 0},
    {"-infinity to single", Op::to_float, {0xFFFF, kTop}, {}, 0xFF800000, 0, 0},
    {"-infinity to double", Op::to_double, {0xFFFF, kTop}, {}, 0xFFF0000000000000ull, 0, 0},
    {"extended subnormal to single", Op::to_float, kSmallestSubnormal, {}, 0x00000000, 0, kUnderflow | kInexact},
    {"signalling NaN to single", Op::to_float, {0xFFFF, kTop | (1ull << 40)}, {}, 0xFFC00001, 0, kInvalid},
    {"unnormal to single", Op::to_float, {0x3FFF, 1}, {}, 0xFFC00000, 0, kInvalid},
    {"2^-1075 to double, a tie, to zero", Op::to_double, {0x3BCC, kTop}, {}, 0, 0, kUnderflow | kInexact},
    {"largest double + half ulp overflows", Op::to_double, {0x43FE, ~0ull << 10}, {}, 0x7FF0000000000000ull, 0,
     kOverflow | kInexact},
    {"1/3 to double", Op::to_double, {0x3FFD, 0xAAAAAAAAAAAAAAABull}, {}, 0x3FD5555555555555ull, 0, kInexact},

    {"truncate 3.75", Op::truncate, {0x4000, 0xF000000000000000ull}, {}, 3, 0, kInexact},
    {"truncate 2^32 - 1", Op::truncate, {0x401E, 0xFFFFFFFF00000000ull}, {}, 0xFFFFFFFFu, 0, 0},
    {"truncate a subnormal", Op::truncate, kSmallestSubnormal, {}, 0, 0, kInexact},
    // The conversion is to a 64-bit integer, of which the low 32 bits are
    // kept; out of range it gives the integer indefinite 2^63 (low half 0)
    // with kInvalid.
    {"truncate 1/2", Op::truncate, {0x3FFE, kTop}, {}, 0, 0, kInexact},
    {"truncate -3.75: -3", Op::truncate, {0xC000, 0xF000000000000000ull}, {}, 0xFFFFFFFDu, 0, kInexact},
    // Exponent 62: (2^64 - 1) x 2^-1 = 2^63 - 1/2, truncated 2^63 - 1.
    {"truncate 2^63 - 1/2", Op::truncate, {0x403D, ~0ull}, {}, 0xFFFFFFFFu, 0, kInexact},
    {"truncate -(2^63 - 1/2): low half of 2^63 + 1", Op::truncate, {0xC03D, ~0ull}, {}, 1, 0, kInexact},
    // (2^63 + 2^33 + 10) x 2^-1 = 2^62 + 2^32 + 5, exact: low half 5.
    {"truncate 2^62 + 2^32 + 5", Op::truncate, {0x403D, kTop | (1ull << 33) | 10}, {}, 5, 0, 0},
    // Exponent 63: only -2^63 is in range.
    {"truncate 2^63, out of range", Op::truncate, {0x403E, kTop}, {}, 0, 0, kInvalid},
    {"truncate -2^63, the most negative", Op::truncate, {0xC03E, kTop}, {}, 0, 0, 0},
    {"truncate -(2^63 + 1), out of range", Op::truncate, {0xC03E, kTop | 1}, {}, 0, 0, kInvalid},
    {"truncate 2^64, out of range", Op::truncate, {0x403F, kTop}, {}, 0, 0, kInvalid},
    {"truncate infinity", Op::truncate, kInfinity, {}, 0, 0, kInvalid},
    {"truncate -infinity", Op::truncate, {0xFFFF, kTop}, {}, 0, 0, kInvalid},
    {"truncate a quiet NaN", Op::truncate, kQuietNan, {}, 0, 0, kInvalid},

    {"widen 2^-149f", Op::widen_float, {0, 0x00000001}, {}, kTop, 0x3F6A, kDenormal},
    {"widen -0f", Op::widen_float, {0, 0x80000000}, {}, 0, 0x8000, 0},
    {"widen -inf float", Op::widen_float, {0, 0xFF800000}, {}, kTop, 0xFFFF, 0},
    {"widen inf double", Op::widen_double, {0, 0x7FF0000000000000ull}, {}, kTop, 0x7FFF, 0},
    {"widen a signalling NaN double", Op::widen_double, {0, 0x7FF0000000000001ull}, {}, 0xC000000000000800ull, 0x7FFF,
     kInvalid},
    {"widen 2^-1074", Op::widen_double, {0, 1}, {}, kTop, 0x3BCD, kDenormal},
};
// clang-format on

template <typename E>
Outcome run_case(const Case& c) {
  switch (c.op) {
    case Op::add: return binary<E>(c.a, c.b, [](auto x, auto y) { return x + y; });
    case Op::subtract: return binary<E>(c.a, c.b, [](auto x, auto y) { return x - y; });
    case Op::multiply: return binary<E>(c.a, c.b, [](auto x, auto y) { return x * y; });
    case Op::divide: return binary<E>(c.a, c.b, [](auto x, auto y) { return x / y; });
    case Op::equal: return binary<E>(c.a, c.b, [](auto x, auto y) { return x == y; });
    case Op::less: return binary<E>(c.a, c.b, [](auto x, auto y) { return x < y; });
    case Op::less_equal: return binary<E>(c.a, c.b, [](auto x, auto y) { return x <= y; });
    case Op::to_float: return unary<E>(c.a, [](auto x) { return x.to_float(); });
    case Op::to_double: return unary<E>(c.a, [](auto x) { return x.to_double(); });
    case Op::truncate: return unary<E>(c.a, [](auto x) { return x.truncate(); });
    case Op::widen_float: return widening_single<E>(static_cast<std::uint32_t>(c.a.significand));
    case Op::widen_double: return widening_double<E>(c.a.significand);
  }
  return {};
}

char kind_of(Op op) {
  switch (op) {
    case Op::to_float: return 'f';
    case Op::to_double: return 'd';
    case Op::equal:
    case Op::less:
    case Op::less_equal:
    case Op::truncate: return 'u';
    default: return 'x';
  }
}

template <typename E>
class ExtendedWorkedCases : public ::testing::Test {
 protected:
  void SetUp() override { establish_settings(); }
  void TearDown() override { restore_settings(); }
};

#if defined(TEMPCONV_HAVE_X87_UNIT)
using Types = ::testing::Types<SoftExtended, X87Extended>;
#else
using Types = ::testing::Types<SoftExtended>;
#endif
TYPED_TEST_SUITE(ExtendedWorkedCases, Types);

TYPED_TEST(ExtendedWorkedCases, GiveTheHandDerivedEncodingsAndConditions) {
  for (const Case& c : kCases) {
    const Outcome expected{c.result, c.result_sign_exponent, c.conditions};
    const Outcome got = run_case<TypeParam>(c);
    EXPECT_EQ(got, expected) << c.what << ": a = " << hex80(c.a) << ", b = " << hex80(c.b) << "\n  expected "
                             << outcome_text(expected, kind_of(c.op)) << "\n  got      "
                             << outcome_text(got, kind_of(c.op));
  }
}

// The worked examples of extended_contract.hpp, each with the conditions
// that it alone raises, and the parts of each result read back.
template <typename E>
struct Parts {
  bool negative;
  int exponent;
  std::uint64_t significand;
  bool operator==(const Parts&) const = default;
};

template <typename E>
Parts<E> parts_of(E x) {
  return {x.sign_bit(), x.exponent(), x.significand()};
}

// Runs op with clear conditions and returns its result; `raised` gets the
// conditions of op alone. The operands go through opaque(), so that the
// compiler cannot compute an x87 result (and drop its conditions) at
// compile time.
template <typename E, typename Op>
auto run_alone(Op op, unsigned& raised) {
  E::clear();
  auto r = op();
  pin(r);
  raised = E::raised();
  return r;
}

template <typename E>
E opaque(E x) {
  x.settle();
  return x;
}

template <typename T>
T opaque_number(T x) {
  pin(x);
  return x;
}

TYPED_TEST(ExtendedWorkedCases, TheContractsWorkedExamplesHold) {
  using E = TypeParam;
  using P = Parts<E>;
  unsigned raised = 0;
  const E zero = opaque(E::from_uint(0));
  const E one = opaque(E::from_uint(1));
  const E two = opaque(E::from_uint(2));
  const E three = opaque(E::from_uint(3));

  EXPECT_EQ(parts_of(E{}), (P{false, -16383, 0})) << "E{} is +0";

  const E third = run_alone<E>([&] { return one / three; }, raised);
  EXPECT_EQ(parts_of(third), (P{false, -2, 0xAAAAAAAAAAAAAAABull}));
  EXPECT_EQ(raised, kInexact) << "1 / 3";

  const E half_ulp = opaque(E::from_parts(false, -64, 1ull << 63));
  const E tie = run_alone<E>([&] { return one + half_ulp; }, raised);
  EXPECT_EQ(parts_of(tie), (P{false, 0, 1ull << 63}));
  EXPECT_EQ(raised, kInexact) << "1 + 2^-64";
  EXPECT_TRUE(tie == one);

  const float smallest = opaque_number(0x1p-149f);
  const E tiny = run_alone<E>([&] { return E::widen(smallest); }, raised);
  EXPECT_EQ(parts_of(tiny), (P{false, -149, 1ull << 63}));
  EXPECT_EQ(raised, kDenormal) << "widen(0x1p-149f)";

  const E largest = opaque(E::from_parts(false, 16383, ~0ull));
  const E infinity = run_alone<E>([&] { return largest * two; }, raised);
  EXPECT_EQ(parts_of(infinity), (P{false, 16384, 1ull << 63}));
  EXPECT_EQ(raised, kOverflow | kInexact) << "largest x 2";

  const E smallest_normal = opaque(E::from_parts(false, -16382, 1ull << 63));
  const E subnormal = run_alone<E>([&] { return smallest_normal / three; }, raised);
  EXPECT_EQ(parts_of(subnormal), (P{false, -16383, 0x2AAAAAAAAAAAAAABull}));
  EXPECT_EQ(raised, kUnderflow | kInexact) << "smallest normal / 3";

  const float odd = opaque_number(0x1.000002p0f);
  const float half = opaque_number(0x1p-24f);
  const E sum = run_alone<E>([&] { return opaque(E::widen(odd) + E::widen(half)); }, raised);
  EXPECT_EQ(raised, 0u) << "the sum is exact";
  const float stored = run_alone<E>([&] { return sum.to_float(); }, raised);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(stored), std::bit_cast<std::uint32_t>(0x1.000004p0f));
  EXPECT_EQ(raised, kInexact) << "the store of a tie";

  const double two_and_three_quarters = opaque_number(2.75);
  EXPECT_EQ(run_alone<E>([&] { return E::widen(two_and_three_quarters).truncate(); }, raised), 2u);
  EXPECT_EQ(raised, kInexact) << "truncate(2.75)";

  const E indefinite = run_alone<E>([&] { return zero / zero; }, raised);
  EXPECT_EQ(parts_of(indefinite), (P{true, 16384, 0xC000000000000000ull}));
  EXPECT_EQ(raised, kInvalid) << "0 / 0";

  // The parts give the value back, zeros included.
  for (const E x : {third, tiny, infinity, subnormal, indefinite, -E{}, E{}}) {
    const E again = E::from_parts(x.sign_bit(), x.exponent(), x.significand());
    EXPECT_EQ(parts_of(again), parts_of(x));
  }
}

TYPED_TEST(ExtendedWorkedCases, ConditionsStickUntilCleared) {
  using E = TypeParam;
  E::clear();
  E r = E::from_uint(1) / E::from_uint(0);
  r.settle();
  E s = E::from_uint(1) + E::from_uint(1);
  s.settle();
  EXPECT_EQ(E::raised(), kDivideByZero);
  E::clear();
  EXPECT_EQ(E::raised(), 0u);
}

// Digests (FNV-1a over value bits and conditions, Digest in
// extended_differential.hpp) of the x87 unit's outcomes for 20000 operand
// sets per family from seed 7919 + family number, recorded on x86-64 with
// X87Extended. The x86 build checks the x87 still gives them.
constexpr std::uint64_t kDigestOperands = 20000;
constexpr std::uint64_t kDigestSeed = 7919;

struct RecordedDigest {
  Family family;
  std::uint64_t digest;
};

const RecordedDigest kX87Digests[] = {
    {Family::add, 0xe7992a5b95b2ad26ull},          {Family::subtract, 0x0033e5228f8709a6ull},
    {Family::multiply, 0x9e7d0f08769eecbfull},     {Family::divide, 0x66dcd2e6c07a785aull},
    {Family::negate, 0x19b1fc6c7b9268e3ull},       {Family::equal, 0x6ee24e1ea1821304ull},
    {Family::less, 0x41cb4c3c363e4604ull},         {Family::less_equal, 0x4577f3cfdcfe9505ull},
    {Family::greater, 0x8121aa5ede407884ull},      {Family::greater_equal, 0x3aa868caf5073706ull},
    {Family::to_float, 0x7df02b62a1d0371aull},     {Family::to_double, 0x53bbc28132d799abull},
    {Family::truncate, 0x2367cd1ef0490ac6ull},     {Family::widen_float, 0x952e1e44edf1c5a7ull},
    {Family::widen_double, 0x0fac55a18d7a3dcdull}, {Family::from_uint, 0x568eae4309899b97ull},
};

template <typename E>
std::uint64_t digest_of(Family f) {
  Operands g(kDigestSeed + static_cast<std::uint64_t>(f));
  Digest d;
  run_family(f, kDigestOperands, g, [&](auto, auto run) { d.add(run(E{})); });
  return d.value;
}

TYPED_TEST(ExtendedWorkedCases, OutcomesOverSeededOperandsHaveTheX87Digest) {
  for (const RecordedDigest& r : kX87Digests) {
    EXPECT_EQ(digest_of<TypeParam>(r.family), r.digest) << family_name(r.family);
  }
}

}  // namespace
