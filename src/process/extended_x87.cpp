/*
 * Converts between an x87 `long double` and its sign, exponent and significand by copying the ten
 * encoding bytes through a buffer, and also truncates values and reads or clears the
 * floating-point conditions.
 */
#include "extended_x87.hpp"

#include <cfenv>
#include <cmath>
#include <cstring>

namespace tempconv::fpu {

namespace {

struct Encoding {
  std::uint64_t significand;
  std::uint16_t sign_exponent;
};

Encoding encoding_of(long double v) {
  static_assert(sizeof(long double) >= 10);
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &v, sizeof v);
  Encoding e{};
  std::memcpy(&e.significand, bytes, 8);
  std::memcpy(&e.sign_exponent, bytes + 8, 2);
  return e;
}

}  // namespace

X87Extended X87Extended::from_parts(bool negative, int exponent, std::uint64_t significand) {
  unsigned char bytes[sizeof(long double)] = {};
  // The exponent must lie in -16383..16384, or the sum spills into the sign bit. Exponent 0 gives
  // 0x3FFF, or 0xBFFF when negative; with significand 0x8000000000000000 that is 1.0 or -1.0.
  const auto biased = static_cast<std::uint16_t>((exponent + 16383) | (negative ? 0x8000 : 0));
  // A zero significand drops the exponent, so the result is a signed zero and not an encoding the
  // x87 refuses.
  const std::uint16_t sign_exponent = significand == 0 ? static_cast<std::uint16_t>(negative ? 0x8000 : 0) : biased;
  std::memcpy(bytes, &significand, 8);
  std::memcpy(bytes + 8, &sign_exponent, 2);
  long double v;
  std::memcpy(&v, bytes, sizeof v);
  return X87Extended(v);
}

std::uint32_t X87Extended::truncate_by_control_word() const {
  // The signed 64-bit step holds every 32-bit unsigned result, and negatives wrap: -1.5 becomes
  // -1, then 0xFFFFFFFF.
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(v_));
}

bool X87Extended::sign_bit() const { return (encoding_of(v_).sign_exponent & 0x8000) != 0; }
int X87Extended::biased_exponent() const { return encoding_of(v_).sign_exponent & 0x7FFF; }
std::uint64_t X87Extended::significand() const { return encoding_of(v_).significand; }

unsigned X87Extended::raised_by_library() {
  std::uint16_t status;
  asm volatile("fnstsw %0" : "=m"(status)::"memory");
  const auto sse = static_cast<unsigned>(std::fetestexcept(FE_ALL_EXCEPT));
  // Merges both units' flags, then drops the stack-fault bit, which the x87 status word carries
  // beside the arithmetic conditions.
  return (status | sse) & kAllConditions & ~kStackFault;
}

void X87Extended::clear() { std::feclearexcept(FE_ALL_EXCEPT); }

}  // namespace tempconv::fpu
