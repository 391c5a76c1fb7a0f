// The software extended type against the x87 unit, family by family: the
// short run of the comparison that extended_soak makes at length. Every
// result encoding and all six sticky conditions (invalid, denormal, divide by
// zero, overflow, underflow, inexact) must be equal; a mismatch prints the
// operands and both outcomes as hexfloat and raw encodings.
//
// TEMPCONV_DIFF_SEED=<n> reruns it with another seed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fpu/fp_environment.hpp"
#include "support/dialogue_differential.hpp"
#include "support/extended_differential.hpp"

namespace {

using namespace tempconv::differential;

// 100000 sets per family, 1.6 million operations in all: well under a
// second, and enough to meet every kind of operand many times.
constexpr std::uint64_t kOperandsPerFamily = 100'000;

std::uint64_t seed() {
  const char* text = std::getenv("TEMPCONV_DIFF_SEED");
  return text != nullptr ? std::strtoull(text, nullptr, 10) : 20240601;
}

// The conditions each family can raise on the x87 unit.
unsigned expected_conditions(Family f) {
  using namespace tempconv::fpu;
  switch (f) {
    case Family::add:
    case Family::subtract: return kInvalid | kDenormal | kOverflow | kInexact;  // sums that underflow are exact
    case Family::multiply: return kInvalid | kDenormal | kOverflow | kUnderflow | kInexact;
    case Family::divide: return kInvalid | kDenormal | kDivideByZero | kOverflow | kUnderflow | kInexact;
    case Family::equal:
    case Family::less:
    case Family::less_equal:
    case Family::greater:
    case Family::greater_equal: return kInvalid | kDenormal;
    case Family::to_float:
    case Family::to_double: return kInvalid | kOverflow | kUnderflow | kInexact;
    case Family::truncate: return kInvalid | kInexact;
    case Family::widen_float:
    case Family::widen_double: return kInvalid | kDenormal;
    case Family::negate:
    case Family::from_uint: return 0;
  }
  return 0;
}

class ExtendedDifferential : public ::testing::TestWithParam<Family> {
 protected:
  void SetUp() override { tempconv::fpu::establish_settings(); }
  void TearDown() override { tempconv::fpu::restore_settings(); }
};

TEST_P(ExtendedDifferential, SoftTypeGivesTheBitsAndConditionsOfTheX87) {
  Operands g(seed() * 31 + static_cast<std::uint64_t>(GetParam()));
  const Tally t = compare_family(GetParam(), kOperandsPerFamily, g);
  std::string shown;
  for (const auto& m : t.first) shown += m + "\n";
  EXPECT_EQ(t.mismatched, 0u) << t.mismatched << " of " << t.compared << " differ (seed " << seed() << "):\n" << shown;
  EXPECT_EQ(t.compared, kOperandsPerFamily);

  // The operands reach every condition the operation can raise, so a
  // generator that drifts away from the edges shows here.
  for (unsigned bit = 0; bit < 6; ++bit) {
    if ((expected_conditions(GetParam()) & (1u << bit)) != 0) {
      EXPECT_GT(t.raised[bit], 0u) << "no operand raised " << conditions_text(1u << bit);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Families, ExtendedDifferential, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<Family>& p) { return family_name(p.param); });

// truncate() takes fisttp where the processor has SSE3 and fistp under a
// control word switched to truncation where it has not. This machine takes
// the first, so the second runs beside it here: the same low 32 bits and
// the same conditions for every operand, and the program's control word in
// force again afterwards.
TEST(X87Truncation, ControlWordPathGivesTheResultAndConditionsOfFisttp) {
  using tempconv::fpu::X87Extended;
  tempconv::fpu::establish_settings();
  const auto truncated = [](Bits80 a, auto path) {
    X87Extended x = make<X87Extended>(a);
    X87Extended::clear();
    x.settle();
    std::uint32_t u = path(x);
    pin(u);
    return Outcome{u, 0, X87Extended::raised()};
  };
  Operands g(seed() * 37);
  std::uint64_t mismatched = 0;
  for (std::uint64_t i = 0; i < kOperandsPerFamily; ++i) {
    const Bits80 a = g.truncatable();
    const Outcome by_fisttp = truncated(a, [](X87Extended x) { return x.truncate_by_fisttp(); });
    const Outcome by_control_word = truncated(a, [](X87Extended x) { return x.truncate_by_control_word(); });
    if (by_fisttp == by_control_word) continue;
    if (++mismatched <= 10) {
      ADD_FAILURE() << hex80(a) << ": fisttp " << by_fisttp.low << " " << conditions_text(by_fisttp.conditions)
                    << ", control word " << by_control_word.low << " " << conditions_text(by_control_word.conditions);
    }
  }
  EXPECT_EQ(mismatched, 0u);
  std::uint16_t control = 0;
  asm volatile("fnstcw %0" : "=m"(control));
  // Rounding, precision and the masks (bit 6 is reserved and reads as 1).
  constexpr std::uint16_t kFields = 0x0F3F;
  EXPECT_EQ(control & kFields, tempconv::fpu::kX87ControlWord & kFields);
  tempconv::fpu::restore_settings();
}

// The dialogue's arithmetic (9T, b/5 + 32, T - 32, 5c/9, each stored, the
// conditions after each) for a sample of the values of T: the edges of each
// step and every 65521st pattern, of both signs. dialogue_sweep takes all
// 2^32 of them.
TEST(DialogueArithmetic, SoftTypeGivesTheX87ResultsAndConditionsForEachT) {
  tempconv::fpu::establish_settings();
  std::vector<std::uint32_t> values = {
      0x00000000, 0x00000001, 0x007FFFFF, 0x00800000,  // zero, subnormals, the smallest normal
      0x42140000, 0xC2B00000, 0x42000000, 0x42000001,  // 37, -88, 32 (c = 0), just above it
      0x41FFFFFF, 0x3F800000, 0x4B800000, 0x4B800001,  // just below 32, 1, 2^24, past it
      0x7DE38E38, 0x7DE38E39, 0x7F7FFFFF,              // 9T the largest finite, the first overflow, the largest
      0x7F800000, 0x7F800001, 0x7FC00000, 0x7FFFFFFF,  // infinity, signalling and quiet NaNs
  };
  for (std::size_t i = 0, n = values.size(); i < n; ++i) values.push_back(values[i] | 0x80000000u);
  for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << 32); bits += 65521)
    values.push_back(static_cast<std::uint32_t>(bits));
  unsigned reported = 0;
  for (const std::uint32_t T : values) {
    const DialogueComparison c = compare_dialogue(T);
    EXPECT_TRUE(c.same) << c.described;
    reported += c.reported ? 1 : 0;
  }
  // The overflow of 9T and the NaNs' invalid operation are among them.
  EXPECT_GT(reported, 0u);
  tempconv::fpu::restore_settings();
}

}  // namespace
