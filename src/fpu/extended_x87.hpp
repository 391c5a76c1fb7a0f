// Extended precision on the x87 unit: the compiler's 80-bit `long double`,
// keeping the contract of extended_contract.hpp.
//
// Every operation is one x87 instruction rounded under the control word that
// fp_environment establishes (64-bit significand, to nearest, ties to even),
// so each result is rounded exactly once. The narrowing conversions are the
// x87 stores (fstps, fstpl), which round once from the register to the
// destination format, subnormal results included.
//
// Conditions go to the x87 status word; raised() reads it together with the
// SSE flags (directly on x86-64, through fetestexcept on 32-bit x86), and
// clear() clears both. truncate() takes fisttp (SSE3), which truncates
// whatever the rounding mode, where the processor has it, and otherwise
// fistp under a control word switched to truncation. Both run once per digit
// in reading and writing numbers; each pair of paths gives the same results
// and conditions.
#pragma once

#include <cfenv>
#include <cstdint>
#include <cstring>

#include "fpu/conditions.hpp"
#include "fpu/extended_contract.hpp"

#if !defined(__x86_64__) && !defined(__i386__)
#error "extended_x87.hpp needs an x86 target"
#endif

namespace tempconv::fpu {

class X87Extended {
 public:
  constexpr X87Extended() = default;

  // The widened value is pinned in an x87 register: otherwise, where the
  // result of an operation is narrowed again and is provably exact, the
  // compiler is free to do the operation in single or double precision on
  // SSE (9 x T and T - 32 became mulss and subss), which gives the same bits
  // but leaves the x87 unit's conditions unraised.
  static X87Extended widen(float f) { return pinned(static_cast<long double>(f)); }
  static X87Extended widen(double d) { return pinned(static_cast<long double>(d)); }
  static X87Extended from_uint(std::uint32_t u) { return X87Extended(static_cast<long double>(u)); }
  static X87Extended from_parts(bool negative, int exponent, std::uint64_t significand) {
    const auto biased = static_cast<std::uint16_t>((exponent + kExponentBias) | (negative ? 0x8000 : 0));
    const auto sign_only = static_cast<std::uint16_t>(negative ? 0x8000 : 0);
    return from_encoding({significand, significand == 0 ? sign_only : biased});
  }

  friend X87Extended operator+(X87Extended a, X87Extended b) { return X87Extended(a.v_ + b.v_); }
  friend X87Extended operator-(X87Extended a, X87Extended b) { return X87Extended(a.v_ - b.v_); }
  friend X87Extended operator*(X87Extended a, X87Extended b) { return X87Extended(a.v_ * b.v_); }
  friend X87Extended operator/(X87Extended a, X87Extended b) { return X87Extended(a.v_ / b.v_); }
  X87Extended operator-() const { return X87Extended(-v_); }

  // g++ compiles == to the quiet fucomi and the relations to fcomi.
  friend bool operator==(X87Extended a, X87Extended b) { return a.v_ == b.v_; }
  friend bool operator<(X87Extended a, X87Extended b) { return a.v_ < b.v_; }
  friend bool operator<=(X87Extended a, X87Extended b) { return a.v_ <= b.v_; }
  friend bool operator>(X87Extended a, X87Extended b) { return a.v_ > b.v_; }
  friend bool operator>=(X87Extended a, X87Extended b) { return a.v_ >= b.v_; }

  // The value passes through memory and the asm pins the store in place,
  // so a later raised() sees its flags.
  float to_float() const {
    float f = static_cast<float>(v_);
    asm volatile("" : "+m"(f)::"memory");
    return f;
  }
  double to_double() const {
    double d = static_cast<double>(v_);
    asm volatile("" : "+m"(d)::"memory");
    return d;
  }

  std::uint32_t truncate() const {
#if defined(__SSE3__)
    return truncate_by_fisttp();
#elif defined(__x86_64__)
    return __builtin_cpu_supports("sse3") ? truncate_by_fisttp() : truncate_by_control_word();
#else
    return truncate_by_control_word();
#endif
  }

  // The value is computed here, in a register, before whatever follows.
  void settle() { asm volatile("" : "+t"(v_)::"memory"); }

  bool sign_bit() const { return (encoding().sign_exponent & 0x8000) != 0; }
  int exponent() const { return (encoding().sign_exponent & 0x7FFF) - kExponentBias; }
  std::uint64_t significand() const { return encoding().significand; }

  // The two ways of truncate(), public so that the tests run both on a
  // machine with SSE3.
  std::uint32_t truncate_by_control_word() const;
  std::uint32_t truncate_by_fisttp() const {
    std::int64_t whole;
    asm volatile("fisttpll %0" : "=m"(whole) : "t"(v_) : "st", "memory");
    return static_cast<std::uint32_t>(whole);
  }

  static unsigned raised() {
#if defined(__x86_64__)
    std::uint16_t status;
    std::uint32_t sse;
    asm volatile("fnstsw %0" : "=a"(status)::"memory");
    asm volatile("stmxcsr %0" : "=m"(sse)::"memory");
    // The five IEEE conditions of the SSE unit, not its denormal flag (bit 1),
    // which compiled double and float code raises on its own; MinGW's
    // FE_ALL_EXCEPT takes that flag in, glibc's does not, so it is spelled out.
    return (status | (sse & kSseConditions)) & kAllConditions & ~kStackFault;
#else
    return raised_by_library();
#endif
  }
  static void clear();
  // raised() of 32-bit x86, public so that the tests run it beside raised().
  static unsigned raised_by_library();

 private:
  static X87Extended pinned(long double v) {
    asm("" : "+t"(v));
    return X87Extended(v);
  }
  static constexpr std::uint32_t kSseConditions = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW | FE_INEXACT;
  explicit X87Extended(long double v) : v_(v) {}

  // The 80 bits of a long double: the significand in the low eight bytes,
  // sign and exponent in the next two (the rest is padding).
  struct Encoding {
    std::uint64_t significand;
    std::uint16_t sign_exponent;
  };
  static_assert(sizeof(long double) >= 10);
  // The value is stored by the asm rather than copied from its address, so
  // that the value never needs a home in memory: a long double whose address
  // is taken is stored and loaded again around every operation on it.
  Encoding encoding() const {
    unsigned char bytes[sizeof(long double)];
    asm("fstpt %0" : "=m"(bytes) : "t"(v_) : "st");
    Encoding e{};
    std::memcpy(&e.significand, bytes, 8);
    std::memcpy(&e.sign_exponent, bytes + 8, 2);
    return e;
  }
  static X87Extended from_encoding(Encoding e) {
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &e.significand, 8);
    std::memcpy(bytes + 8, &e.sign_exponent, 2);
    long double v;
    std::memcpy(&v, bytes, sizeof v);
    return X87Extended(v);
  }

  long double v_ = 0.0L;
};

static_assert(ExtendedArithmetic<X87Extended>);

}  // namespace tempconv::fpu
