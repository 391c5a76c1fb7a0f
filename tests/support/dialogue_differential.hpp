// The dialogue's arithmetic for one temperature T over both extended types:
// the four stored results (b = 9T, F = b/5 + 32, c = T - 32, C = 5c/9) and,
// after each, the conditions raised so far, which is what the flag test
// after each store sees. The software type must give the x87 unit's bits
// and conditions for every single value of T.
//
// Only where the x87 unit is (TEMPCONV_HAVE_X87_UNIT). Used by the sampled test (test_extended_differential) and by the
// sweep over all 2^32 values (dialogue_sweep).
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>

#include "app/conversion.hpp"
#include "fpu/conditions.hpp"
#include "fpu/extended.hpp"
#include "support/extended_differential.hpp"

namespace tempconv::differential {

struct DialogueOutcome {
  std::uint32_t b;
  std::uint32_t F;
  std::uint32_t c;
  std::uint32_t C;
  unsigned after_b;
  unsigned after_F;
  unsigned after_c;
  unsigned after_C;
  bool operator==(const DialogueOutcome&) const = default;
};

// The program's own steps where the build's Extended is the x87 type (the
// code the program runs), else the same steps over the x87 type.
struct X87Steps {
  using E = fpu::X87Extended;
  static constexpr bool kProgram = std::is_same_v<fpu::Extended, fpu::X87Extended>;
  static float nine_times(float T) {
    if constexpr (kProgram) return app::nine_times(T);
    return app::ConversionSteps<E>::nine_times(T);
  }
  static float fahrenheit_of(float b) {
    if constexpr (kProgram) return app::fahrenheit_of(b);
    return app::ConversionSteps<E>::fahrenheit_of(b);
  }
  static float minus_thirty_two(float T) {
    if constexpr (kProgram) return app::minus_thirty_two(T);
    return app::ConversionSteps<E>::minus_thirty_two(T);
  }
  static float celsius_of(float c) {
    if constexpr (kProgram) return app::celsius_of(c);
    return app::ConversionSteps<E>::celsius_of(c);
  }
};

template <typename E, typename Steps>
DialogueOutcome dialogue_outcome(std::uint32_t T_bits) {
  const float T = std::bit_cast<float>(T_bits);
  DialogueOutcome o{};
  E::clear();
  float b = Steps::nine_times(T);
  pin(b);
  o.after_b = E::raised();
  float F = Steps::fahrenheit_of(b);
  pin(F);
  o.after_F = E::raised();
  float c = Steps::minus_thirty_two(T);
  pin(c);
  o.after_c = E::raised();
  float C = Steps::celsius_of(c);
  pin(C);
  o.after_C = E::raised();
  o.b = std::bit_cast<std::uint32_t>(b);
  o.F = std::bit_cast<std::uint32_t>(F);
  o.c = std::bit_cast<std::uint32_t>(c);
  o.C = std::bit_cast<std::uint32_t>(C);
  return o;
}

inline DialogueOutcome x87_outcome(std::uint32_t T_bits) {
  return dialogue_outcome<fpu::X87Extended, X87Steps>(T_bits);
}
inline DialogueOutcome soft_outcome(std::uint32_t T_bits) {
  return dialogue_outcome<fpu::SoftExtended, app::ConversionSteps<fpu::SoftExtended>>(T_bits);
}

inline std::string describe(const DialogueOutcome& o) {
  char text[256];
  std::snprintf(text, sizeof text, "b %08x (%s) F %08x (%s) c %08x (%s) C %08x (%s)", o.b,
                conditions_text(o.after_b).c_str(), o.F, conditions_text(o.after_F).c_str(), o.c,
                conditions_text(o.after_c).c_str(), o.C, conditions_text(o.after_C).c_str());
  return text;
}

struct DialogueComparison {
  bool same;              // the bits and every condition, the denormal flag too
  bool reported;          // the x87 run ends in the report (an error condition)
  std::string described;  // both outcomes, unless the same
};

inline DialogueComparison compare_dialogue(std::uint32_t T_bits) {
  const DialogueOutcome x87 = x87_outcome(T_bits);
  const DialogueOutcome soft = soft_outcome(T_bits);
  DialogueComparison c{};
  c.same = x87 == soft;
  c.reported = (x87.after_C & fpu::kErrorConditions) != 0;
  if (!c.same) c.described = "T " + hex_float(T_bits) + "\n  x87:  " + describe(x87) + "\n  soft: " + describe(soft);
  return c;
}

}  // namespace tempconv::differential
