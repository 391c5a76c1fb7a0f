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

#include "fpu/fp_environment.hpp"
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

}  // namespace
