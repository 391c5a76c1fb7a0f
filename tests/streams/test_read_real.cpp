// read_real through a cin over scripted input: the bits stored, what is left
// unread, the stream's state and the range error; and the scanner's and the
// conversion's edge cases on their own.
#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "fpu/fp_environment.hpp"
#include "streams/decimal_to_binary.hpp"
#include "streams/number_tables.hpp"
#include "streams/read_real.hpp"
#include "streams/streams.hpp"
#include "support/fake_io.hpp"
#include "support/float_bits.hpp"
#include "support/program_settings.hpp"

namespace {

using tempconv::streams::InStream;
using tempconv::streams::kEnd;
using tempconv::streams::OutputDevice;
using tempconv::streams::OutStream;
using tempconv::testing::FakeIo;
using tempconv::testing::hex_of_bits;

constexpr std::uint32_t kUntouched = 0x12345678u;

enum class State { good, failed, failed_at_end };

State state_of(const InStream& in) {
  if (!in.failed()) return State::good;
  return in.failed_at_end() ? State::failed_at_end : State::failed;
}

// Everything a stream still holds or can still read.
std::string drain(InStream& in) {
  std::string rest;
  for (int c = in.peek(); c != kEnd; c = in.peek()) {
    rest.push_back(static_cast<char>(c));
    in.advance();
  }
  return rest;
}

class ReadReal : public tempconv::testing::UnderProgramSettings {
 protected:
  OutputDevice device_{1, FakeIo::calls()};
  OutStream out_{device_, nullptr, false};
  InStream in_{0, FakeIo::calls(), &out_};
};

struct Case {
  std::string input;
  std::uint32_t bits;  // kUntouched when the read fails
  const char* rest;
  State state;
  bool range_error;
};

// One read on a fresh cin over the case's input.
void expect_read(const Case& c) {
  OutputDevice device{1, FakeIo::calls()};
  OutStream out{device, nullptr, false};
  FakeIo::reset();
  InStream in(0, FakeIo::calls(), &out);
  FakeIo::feed(c.input);
  float target = std::bit_cast<float>(kUntouched);
  errno = 0;
  tempconv::streams::read_real(in, target);
  EXPECT_EQ(hex_of_bits(std::bit_cast<std::uint32_t>(target)), hex_of_bits(c.bits));
  EXPECT_EQ(state_of(in), c.state);
  EXPECT_EQ(errno == ERANGE, c.range_error);
  EXPECT_EQ(drain(in), c.rest);
}

TEST_F(ReadReal, EdgeCases) {
  const Case cases[] = {
      {"37", 0x42140000u, "", State::good, false},
      {"98.6", 0x42C53333u, "", State::good, false},
      {"-459.67", 0xC3E5D5C3u, "", State::good, false},
      {".5", 0x3F000000u, "", State::good, false},
      {"5.", 0x40A00000u, "", State::good, false},
      {"+7", 0x40E00000u, "", State::good, false},
      {"1.e5", 0x47C35000u, "", State::good, false},
      {"1.5E+3x", 0x44BB8000u, "x", State::good, false},
      {"-0", 0x80000000u, "", State::good, false},
      {"0.99999999", 0x3F800000u, "", State::good, false},
      {"2.0000001", 0x40000000u, "", State::good, false},
      {"1e39", 0x7F7FFFFFu, "", State::good, true},
      {"-1e39", 0xFF7FFFFFu, "", State::good, true},
      {"1e309", 0x7F7FFFFFu, "", State::good, true},
      {"3.4028235e38", 0x7F7FFFFFu, "", State::good, true},
      {"3.4028234e38", 0x7F7FFFFFu, "", State::good, false},
      {"1e-50", 0x00000000u, "", State::good, false},
      {"-1e-50", 0x80000000u, "", State::good, false},
      {"1e-40", 0x000116C2u, "", State::good, false},
      {"7.1e-46", 0x00000001u, "", State::good, false},
      {"7e-46", 0x00000000u, "", State::good, false},
      {"1e-306", 0x00000000u, "", State::good, false},
      {"1e-307", 0x00000000u, "", State::good, true},
      {"1e-400", 0x00000000u, "", State::good, true},
      {"1e-5000", 0x00000000u, "", State::good, true},
      {"0e400", 0x00000000u, "", State::good, false},
      {"9.087750911712646484", 0x4111676Eu, "", State::good, false},
      {"12abc", 0x41400000u, "abc", State::good, false},
      {"1,5", 0x3F800000u, ",5", State::good, false},
      {"1.5.3", 0x3FC00000u, ".3", State::good, false},
      {"0x1A", 0x00000000u, "x1A", State::good, false},
      {"  \t\n\n\v\f 42 ", 0x42280000u, " ", State::good, false},
      {"12\r34\r\n", 0x449A4000u, "\n", State::good, false},  // CR dropped before scanning
      {"37\x1a"
       "99",
       0x42140000u, "", State::good, false},  // 0x1A ends the input
      {"inf", kUntouched, "inf", State::failed, false},
      {"nan", kUntouched, "nan", State::failed, false},
      {"abc", kUntouched, "abc", State::failed, false},
      {"e5", kUntouched, "e5", State::failed, false},
      {"\xff"
       "5",
       kUntouched,
       "\xff"
       "5",
       State::failed, false},
      {"--5", kUntouched, "-5", State::failed, false},
      {"+x", kUntouched, "x", State::failed, false},
      {"+", kUntouched, "", State::failed_at_end, false},
      {".", kUntouched, "", State::failed_at_end, false},
      {"-.", kUntouched, "", State::failed_at_end, false},
      {".x", kUntouched, "x", State::failed, false},
      {"5e\n", kUntouched, "\n", State::failed, false},
      {"5e", kUntouched, "", State::failed_at_end, false},
      {"5e+", kUntouched, "", State::failed_at_end, false},
      {"5e-x", kUntouched, "x", State::failed, false},
      // One sign after the "e", no more: the second sign is no digit.
      {"1e--5", kUntouched, "-5", State::failed, false},
      {"1e+-5", kUntouched, "-5", State::failed, false},
      {"1e-+5", kUntouched, "+5", State::failed, false},
      // A digit value above 1 whose product with the power of ten leaves the
      // double range: too large, the largest double, then the largest float.
      // (A "too large" lost on the way would leave the value at zero.)
      {"2e308", 0x7F7FFFFFu, "", State::good, true},
      {"123e307", 0x7F7FFFFFu, "", State::good, true},
      {"-2e308", 0xFF7FFFFFu, "", State::good, true},
      {"", kUntouched, "", State::failed_at_end, false},
      {" \n\t\n ", kUntouched, "", State::failed_at_end, false},
      {"\x1a"
       "37",
       kUntouched, "", State::failed_at_end, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.input));
    expect_read(c);
  }
}

TEST_F(ReadReal, FailedStateMakesEveryLaterReadDoNothing) {
  FakeIo::feed("12abc 5\n");
  float first = 0.0f;
  float second = std::bit_cast<float>(kUntouched);
  tempconv::streams::read_real(in_, first);
  EXPECT_EQ(first, 12.0f);
  tempconv::streams::read_real(in_, second);  // fails on "a", consuming nothing
  EXPECT_EQ(state_of(in_), State::failed);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(second), kUntouched);

  out_ << "pending";
  const int reads_before = FakeIo::read_calls;
  tempconv::streams::read_real(in_, second);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(second), kUntouched);
  EXPECT_EQ(FakeIo::read_calls, reads_before);
  EXPECT_EQ(FakeIo::written, "") << "a failed cin must not flush cout";
  EXPECT_EQ(drain(in_), "abc 5\n");
}

TEST_F(ReadReal, TwoNumbersOnOneLineNeedOneBlock) {
  FakeIo::feed("100 1\n");
  float t = 0.0f;
  float a = 0.0f;
  tempconv::streams::read_real(in_, t);
  tempconv::streams::read_real(in_, a);
  EXPECT_EQ(t, 100.0f);
  EXPECT_EQ(a, 1.0f);
  EXPECT_EQ(FakeIo::read_calls, 1);
}

TEST_F(ReadReal, NumberEndingAtTheEndOfInputLeavesCinGoodAndTheNextReadFails) {
  FakeIo::feed("37");
  float t = 0.0f;
  float a = std::bit_cast<float>(kUntouched);
  tempconv::streams::read_real(in_, t);
  EXPECT_EQ(t, 37.0f);
  EXPECT_EQ(state_of(in_), State::good);
  out_ << "prompt";
  tempconv::streams::read_real(in_, a);
  EXPECT_EQ(FakeIo::written, "prompt") << "a good cin flushes cout before it fails";
  EXPECT_EQ(state_of(in_), State::failed_at_end);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(a), kUntouched);
}

TEST_F(ReadReal, InputArrivingInBlocksIsOneStream) {
  // A number split across reads, a CR LF split across reads, and lines one
  // block each as a terminal delivers them.
  FakeIo::feed("12");
  FakeIo::feed("3.2\r");
  FakeIo::feed("\n");
  FakeIo::feed("\r\r");
  FakeIo::feed("\n\n7\n");
  float t = 0.0f;
  float a = 0.0f;
  tempconv::streams::read_real(in_, t);
  tempconv::streams::read_real(in_, a);
  EXPECT_EQ(t, 123.2f);
  EXPECT_EQ(a, 7.0f);
}

TEST_F(ReadReal, EndOfFileCharacterEndsTheInputForGood) {
  FakeIo::feed("5\x1a");
  FakeIo::feed("6\n");
  float t = 0.0f;
  float a = std::bit_cast<float>(kUntouched);
  tempconv::streams::read_real(in_, t);
  tempconv::streams::read_real(in_, a);
  EXPECT_EQ(t, 5.0f);
  EXPECT_EQ(state_of(in_), State::failed_at_end);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(a), kUntouched);
  EXPECT_EQ(FakeIo::reads.size(), 1u) << "nothing is read after a 0x1A";
}

TEST_F(ReadReal, FailingOrInterruptedReadsOfTheDevice) {
  FakeIo::reads.push_back({"", EINTR});
  FakeIo::feed("8");
  FakeIo::reads.push_back({"", EIO});
  float t = 0.0f;
  float a = std::bit_cast<float>(kUntouched);
  tempconv::streams::read_real(in_, t);
  EXPECT_EQ(t, 8.0f) << "an interrupted read is retried; EIO ends the number";
  EXPECT_EQ(state_of(in_), State::good);
  tempconv::streams::read_real(in_, a);
  EXPECT_EQ(state_of(in_), State::failed_at_end);
}

TEST_F(ReadReal, NineSignificantDigitsOfAnyFloatReadBackToItsBits) {
  // Nine digits pin every float, normal or subnormal; the text lies far
  // closer to the float than to the midpoint of its neighbours, so the
  // extended-precision path must land on the same bits.
  std::mt19937 random(4933);
  for (int i = 0; i < 200000; ++i) {
    std::uint32_t bits = static_cast<std::uint32_t>(random());
    if ((bits & 0x7F800000u) == 0x7F800000u) bits &= 0xBFFFFFFFu;  // no infinity or NaN
    const float original = std::bit_cast<float>(bits);
    char text[64];
    std::snprintf(text, sizeof text, i % 2 == 0 ? "%.9g" : "%.8e", static_cast<double>(original));
    FakeIo::reset();
    InStream in(0, FakeIo::calls(), &out_);
    FakeIo::feed(text);
    float target = 0.0f;
    tempconv::streams::read_real(in, target);
    ASSERT_EQ(hex_of_bits(std::bit_cast<std::uint32_t>(target)), hex_of_bits(bits)) << text;
  }
}

// "<lead>" followed by `zeros` zeros and "e<exponent>".
std::string with_zeros(const std::string& lead, std::size_t zeros, const std::string& exponent) {
  return lead + std::string(zeros, '0') + "e" + exponent;
}

// Numbers of some 2,160 to 2,780 digits whose decimal exponent is -307 or
// less: the digit value is divided by 10^2466 and the exponent raised by
// 2466, which brings them back into the window -307..308. Each case's exact
// value is a float (or zero by the window rule), and the roundings on the way
// (the digit value's folds, the 53-bit divisor, the double power, two
// extended operations) stay within a few parts in 2^50 of it, far inside
// half a float unit: the expected bits are the exact value's.
// Faults each catches: a divisor of zero or no division (the largest float),
// 2465 in place of 2466 (a tenth of the value), a window edge moved by one
// (-307 or 308 after the pre-scaling, the pre-scaling from -306 or -308).
TEST_F(ReadReal, NumbersPreScaledBackIntoTheWindow) {
  const Case cases[] = {
      // 37 x 10^2398 x 10^-2398: 2,400 digits, -2398 + 2466 = 68.
      {with_zeros("37", 2398, "-2398"), 0x42140000u, "", State::good, false},
      {with_zeros("-37", 2398, "-2398"), 0xC2140000u, "", State::good, false},
      // The fraction count makes the exponent: 1.25 followed by 2,300 zeros.
      {"1.25" + std::string(2300, '0'), 0x3FA00000u, "", State::good, false},
      // The top edge after the pre-scaling: -2158 + 2466 = 308 is in the
      // window, -2157 + 2466 = 309 is not, and gives zero with a range error.
      {with_zeros("5", 2158, "-2158"), 0x40A00000u, "", State::good, false},
      {with_zeros("5", 2157, "-2157"), 0x00000000u, "", State::good, true},
      // The bottom edge after it: -2773 + 2466 = -307 is in, -308 is not.
      {with_zeros("5", 2773, "-2773"), 0x40A00000u, "", State::good, false},
      {with_zeros("5", 2774, "-2774"), 0x00000000u, "", State::good, true},
      // Where the pre-scaling starts: -306 is divided by 10^306 directly,
      // -307 is pre-scaled to 2159, beyond the window: zero, range error.
      {with_zeros("5", 306, "-306"), 0x40A00000u, "", State::good, false},
      {with_zeros("5", 307, "-307"), 0x00000000u, "", State::good, true},
      // A one-digit value pre-scaled into the window is a tiny value, zero
      // as a float but no range error; out of the window it has one.
      {"1e-2400", 0x00000000u, "", State::good, false},
      {"1e-2773", 0x00000000u, "", State::good, false},
      {"1e-2774", 0x00000000u, "", State::good, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.substr(0, 8) + "... (" + std::to_string(c.input.size()) + " characters)");
    expect_read(c);
  }
}

// ---- the scanner and the conversion on their own --------------------------

using tempconv::streams::NumberScanner;

// Feeds text until the scanner stops; returns the step it stopped with and
// how many characters it took.
NumberScanner::Step scan(NumberScanner& scanner, const std::string& text, std::size_t& taken) {
  taken = 0;
  for (;;) {
    const int c = taken < text.size() ? static_cast<unsigned char>(text[taken]) : kEnd;
    const NumberScanner::Step step = scanner.feed(c);
    if (step != NumberScanner::Step::take) return step;
    ++taken;
  }
}

TEST_F(ReadReal, DigitValueBeyondTheExtendedRangeIsAnOverflow) {
  tempconv::fpu::Extended::clear();
  NumberScanner fits;
  std::size_t taken = 0;
  EXPECT_EQ(scan(fits, std::string(4932, '9'), taken), NumberScanner::Step::done);
  EXPECT_EQ(tempconv::streams::convert_number(fits.number()).value, 0x1.fffffep+127f);

  tempconv::fpu::Extended::clear();
  NumberScanner too_many;
  EXPECT_EQ(scan(too_many, std::string(4933, '9'), taken), NumberScanner::Step::overflow);
  EXPECT_EQ(taken, 4932u) << "the overflowing digit is the last one taken";
  tempconv::fpu::Extended::clear();

  // Leading zeros and the point do not count.
  NumberScanner zeros;
  EXPECT_EQ(scan(zeros, std::string(6000, '0') + "." + std::string(4932, '9'), taken), NumberScanner::Step::done);
  EXPECT_EQ(tempconv::fpu::Extended::raised() & tempconv::fpu::kErrorConditions, 0u);
}

TEST_F(ReadReal, CountersSaturateOnHugeInputs) {
  struct Long {
    std::string text;
    float value;
  };
  const Long cases[] = {
      {"1e" + std::string(100000, '9'), 0x1.fffffep+127f},
      {"1e-" + std::string(100000, '9'), 0.0f},
      {"0." + std::string(2000000, '0') + "1", 0.0f},
      // The exponent value stops growing at 49320 and the decimal exponent is
      // kept at -493200: so many fraction digits cannot be made up for.
      {"0." + std::string(2000000, '0') + "1e2000010", 0.0f},
      {"0e" + std::string(20, '9'), 0.0f},
  };
  for (const Long& c : cases) {
    NumberScanner scanner;
    std::size_t taken = 0;
    ASSERT_EQ(scan(scanner, c.text, taken), NumberScanner::Step::done);
    EXPECT_EQ(taken, c.text.size());
    const float value = tempconv::streams::convert_number(scanner.number()).value;
    EXPECT_EQ(value, c.value) << c.text.substr(0, 12);
  }
}

// The exponent value grows while it is below 49320 and not after: a
// fraction of k digits (k - 1 zeros and a 1) cancels an exponent of k, so
// the number is 1 exactly when the exponent value is k; an exponent value far
// above or below k makes it the largest float or zero.
// 493199: 49319 is below the cap and takes the last 9 (a cap of 49319
// would stop at 49319). 49320 followed by a 0: the cap is reached and the 0
// is consumed without effect (a cap of 49321 would make it 493200).
// The fraction count's own limit (kFractionCountLimit) and the clamp of the
// decimal exponent to +-493200 lie so far outside the window that moving
// either by one changes no outcome; these cases show the count is not cut
// anywhere near them.
TEST_F(ReadReal, ExponentValueStopsGrowingAt49320) {
  const struct {
    std::size_t fraction_digits;
    const char* exponent;
    float value;
  } cases[] = {
      {493199, "493199", 1.0f}, {49319, "493199", 0x1.fffffep+127f}, {49320, "493200", 1.0f},
      {493200, "493200", 0.0f}, {49320, "49320999", 1.0f},
  };
  for (const auto& c : cases) {
    const std::string text = "." + std::string(c.fraction_digits - 1, '0') + "1e" + c.exponent;
    SCOPED_TRACE(std::to_string(c.fraction_digits) + " fraction digits, exponent " + c.exponent);
    NumberScanner scanner;
    std::size_t taken = 0;
    ASSERT_EQ(scan(scanner, text, taken), NumberScanner::Step::done);
    EXPECT_EQ(taken, text.size());
    const tempconv::streams::Stored stored = tempconv::streams::convert_number(scanner.number());
    EXPECT_EQ(std::bit_cast<std::uint32_t>(stored.value), std::bit_cast<std::uint32_t>(c.value));
  }
}

// More fraction digits than a 32-bit count holds: the count stops growing
// (at a billion), so the number is a tiny value, zero as a float. A count
// that wrapped past 2^31 would turn negative and make it the largest float.
// The last digits take the digit value past 2^64, so the count's stop is met
// by both ways of folding a digit.
TEST_F(ReadReal, FractionCountStopsGrowingBeforeItOverflows) {
  NumberScanner scanner;
  ASSERT_EQ(scanner.feed('0'), NumberScanner::Step::take);
  ASSERT_EQ(scanner.feed('.'), NumberScanner::Step::take);
  // Every step gathered into one value and checked after the loop: a test
  // and a branch out of it for each of the 2^31 zeros took half the time.
  static_assert(static_cast<int>(NumberScanner::Step::take) == 0);
  int steps = 0;
  for (std::uint64_t i = 0; i < (std::uint64_t{1} << 31) + 1; ++i) steps |= static_cast<int>(scanner.feed('0'));
  ASSERT_EQ(steps, 0) << "a zero was not taken";
  std::size_t taken = 0;
  ASSERT_EQ(scan(scanner, "123456789012345678901234", taken), NumberScanner::Step::done);
  const tempconv::streams::DecimalNumber number = scanner.number();
  EXPECT_EQ(number.decimal_exponent, -493200);
  const tempconv::streams::Stored stored = tempconv::streams::convert_number(number);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(stored.value), 0u);
}

// The upper edge of the window and the test of a product against the
// double range, on the extended value before it is stored into a float
// (where all of them become the largest float).
// Faults each catches: the edge 308 moved to 307 (1e308 would be too large),
// the digit value 0 or 1 taken through the range test, "too large" lost
// (zero instead of the largest double).
TEST_F(ReadReal, ProductsAtTheTopOfTheDoubleRange) {
  using tempconv::fpu::Extended;
  using tempconv::streams::DecimalNumber;
  const Extended largest_double = Extended::widen(0x1.fffffffffffffp+1023);
  const struct {
    const char* name;
    std::uint32_t digit_value;
    std::int32_t exponent;
    Extended value;
    bool range_error;
  } cases[] = {
      // 10^308 as binary powering forms it (checked against exact rationals above).
      {"1e308", 1, 308, Extended::widen(0x1.1ccf385ebc8a3p+1023), false},
      {"1e309", 1, 309, largest_double, true},
      {"0e309", 0, 309, Extended::from_uint(0), false},
      // DBL_MAX / 2 < 10^308, DBL_MAX / 123 < 10^307: too large.
      {"2e308", 2, 308, largest_double, true},
      {"123e307", 123, 307, largest_double, true},
      // DBL_MAX / 17 > 10^307: the product, exact in 64 bits since 17 has 5
      // and 10^307 (0x1c7b1f3cac7437 x 2^967) 53 significant bits:
      // 17 x 0x1c7b1f3cac7437 = 0x1e42d130773b7a7, 57 bits, about 1.7e308.
      {"17e307", 17, 307, Extended::from_parts(false, 1023, 0xf2168983b9dbd380ull), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const tempconv::streams::Converted converted =
        tempconv::streams::decimal_to_extended(DecimalNumber{Extended::from_uint(c.digit_value), c.exponent, false});
    EXPECT_TRUE(converted.value == c.value) << std::hexfloat << converted.value.to_double();
    EXPECT_EQ(converted.value.significand(), c.value.significand());
    EXPECT_EQ(converted.range_error, c.range_error);
  }
}

TEST_F(ReadReal, PowersOfTenAreRoundedTwiceAsTheyAreFormed) {
  // Exact up to 10^22; above that each product is rounded to extended and
  // then to double, which can differ from the correctly rounded power.
  for (int n = 0; n <= 22; ++n) {
    double exact = 1.0;
    for (int i = 0; i < n; ++i) exact *= 10.0;
    EXPECT_EQ(tempconv::streams::double_power_of_ten(n), exact) << n;
  }
  // Computed independently with exact rationals, rounding each product to 64
  // and then to 53 bits; from 10^100 on they lie a few units above the
  // correctly rounded power.
  const struct {
    int n;
    double power;
  } formed[] = {
      {23, 0x1.52d02c7e14af6p+76},    {44, 0x1.1efc659cf7d4cp+146},  {100, 0x1.249ad2594c37ep+332},
      {200, 0x1.4e718d7d7625dp+664},  {300, 0x1.7e43c880075a0p+996}, {307, 0x1.c7b1f3cac7437p+1019},
      {308, 0x1.1ccf385ebc8a3p+1023},
  };
  for (const auto& f : formed) {
    EXPECT_EQ(tempconv::streams::double_power_of_ten(f.n), f.power)
        << f.n << ": " << std::hexfloat << tempconv::streams::double_power_of_ten(f.n);
  }
}

}  // namespace
