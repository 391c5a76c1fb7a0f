// format_real on arbitrary single-precision bit patterns.
//
// Input: four bytes, the pattern (little end first), and an optional fifth,
// the stream precision (as a signed byte). The program only ever uses the
// default precision on zero and normal values; there the text must:
//   - have the shape of real_text.hpp, at most 16 characters;
//   - use plain notation exactly for zero and for 10^-4 <= |v| < 2^24;
//   - read back with strtold to within one unit of its sixth decimal, of the
//     mantissa in exponent form (and within half a unit, a hair more for the
//     extended arithmetic, where the text's exponent is the exact one).
// Other precisions and the patterns that never reach it (subnormals,
// infinities, NaN) must still give a sound, bounded text.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fpu/fp_environment.hpp"
#include "fuzz/fuzz_check.hpp"
#include "fuzz/real_text.hpp"
#include "streams/format_real.hpp"

namespace {

using namespace tempconv;
using namespace tempconv::fuzz;

// The longest default-precision text: sign, eight integer digits, point, six
// decimals.
constexpr std::size_t kLongestDefaultText = 16;
constexpr int kDefaultPrecision = 6;

int effective_precision(int precision) {
  return precision <= 0 ? kDefaultPrecision : std::min(precision, streams::kMaxPrecision);
}

// Whether the decimal exponent estimate of format_real, trunc(2466 b / 8192)
// after its low correction, is one below the exponent of v (values from a
// power of ten up to the next power of two).
bool estimate_is_short(float value) {
  const long double v = std::fabs(static_cast<long double>(value));
  int e = 2466 * std::ilogb(value) / 8192;
  if (v < power_of_ten(e)) e -= 1;
  return v >= power_of_ten(e + 1);
}

void check_finite(float value, int precision, std::string_view text) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const int p = effective_precision(precision);
  const RealTextShape shape = parse_real_text(text, static_cast<std::size_t>(p));
  const std::string shown(text);
  FUZZ_CHECK(shape.well_formed, "%08x at precision %d: malformed text '%s'", bits, precision, shown.c_str());
  FUZZ_CHECK(shape.negative == (std::signbit(value) && value != 0.0f), "%08x: sign of '%s'", bits, shown.c_str());

  const long double v = std::fabs(static_cast<long double>(value));
  const long double unit = power_of_ten(-p);
  const long double written = std::fabs(text_value(text));
  // The mantissa the text shows and the one the value has, at the text's exponent.
  const long double shown_mantissa = shape.exponent_form ? written / power_of_ten(shape.exponent) : written;
  const long double true_mantissa = shape.exponent_form ? v / power_of_ten(shape.exponent) : v;
  const long double error = std::fabs(shown_mantissa - true_mantissa);
  // The arithmetic carries 64 bits; its error on the mantissa is far below
  // 2^-50 of it, which the slack covers for every precision.
  const long double slack = std::ldexp(std::fabs(true_mantissa), -50) + std::ldexp(1.0L, -60);
  FUZZ_CHECK(error <= unit + slack, "%08x (%a) at precision %d: '%s' is %Lg units off", bits,
             static_cast<double>(value), precision, shown.c_str(), error / unit);
  if (shape.exponent_form && value != 0.0f) {
    FUZZ_CHECK(true_mantissa >= 1.0L - unit && true_mantissa < 10.0L, "%08x: exponent %d of '%s' is not the value's",
               bits, shape.exponent, shown.c_str());
  }

  if (p != kDefaultPrecision || std::fpclassify(value) == FP_SUBNORMAL) return;

  FUZZ_CHECK(!(shape.negative && shape.shows_zero), "%08x: '%s' at the default precision", bits, shown.c_str());
  FUZZ_CHECK(text.size() <= kLongestDefaultText, "%08x: '%s' is longer than 16", bits, shown.c_str());
  const bool plain_expected = value == 0.0f || (v >= 1e-4L && v < 0x1p24L);
  FUZZ_CHECK(shape.exponent_form != plain_expected, "%08x (%a): '%s' in the wrong notation", bits,
             static_cast<double>(value), shown.c_str());
  // Nearest six-decimal value, except where the estimate was one short
  // (rounded at the seventh decimal, then cut): there the exponent is one
  // below the value's and the mantissa in [10, 20) before correction, so the
  // bound stays one unit.
  const bool estimate_short = shape.exponent_form && value != 0.0f && estimate_is_short(value);
  if (!estimate_short) {
    FUZZ_CHECK(error <= unit / 2 + slack, "%08x (%a): '%s' is %Lg units off, not the nearest", bits,
               static_cast<double>(value), shown.c_str(), error / unit);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fpu::establish_settings();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  std::uint32_t bits = 0;
  for (int i = 3; i >= 0; --i) bits = (bits << 8) | data[i];
  const int precision = size > 4 ? static_cast<int>(static_cast<std::int8_t>(data[4])) : 0;
  const float value = std::bit_cast<float>(bits);

  const streams::RealText text = streams::format_real(value, precision);
  FUZZ_CHECK(text.length <= sizeof text.chars, "%08x: length %u past the buffer", bits, text.length);
  const std::string_view view = text.view();

  if (std::isnan(value)) {
    FUZZ_CHECK(view == "nan", "%08x: NaN written '%.*s'", bits, static_cast<int>(view.size()), view.data());
  } else if (std::isinf(value)) {
    FUZZ_CHECK(view == (value < 0 ? "-inf" : "inf"), "%08x: infinity written '%.*s'", bits,
               static_cast<int>(view.size()), view.data());
  } else {
    check_finite(value, precision, view);
  }
  return 0;
}
