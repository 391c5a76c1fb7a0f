// The software extended type run side by side with the x87 one.
//
// Each family of operations draws operands from a seeded generator aimed at
// the places where rounding goes wrong (random encodings, values next to
// powers of two, exact halfway cases, extended, double and single
// subnormals, the largest values, the overflow and underflow boundaries),
// applies the operation to both types, and compares the complete result
// encoding and the conditions raised by that one operation. All six sticky
// conditions are compared: invalid, denormal, divide by zero, overflow,
// underflow and inexact.
//
// Used by the short run in the test suite and by the long soak executable.
// The generator and the runners also build without the x87 unit, so a
// digest of the software type's outcomes can be checked on any machine.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "fpu/conditions.hpp"
#include "fpu/extended_soft.hpp"
#if defined(__x86_64__) || defined(__i386__)
#include "fpu/extended_x87.hpp"
#define TEMPCONV_HAVE_X87_UNIT 1
#endif

namespace tempconv::differential {

// An 80-bit encoding: sign and biased exponent, significand.
struct Bits80 {
  std::uint16_t sign_exponent;
  std::uint64_t significand;
  bool operator==(const Bits80&) const = default;
};

template <typename E>
E make(Bits80 b) {
  return E::from_parts((b.sign_exponent & 0x8000) != 0, (b.sign_exponent & 0x7FFF) - fpu::kExponentBias, b.significand);
}

template <typename E>
Bits80 bits_of(E x) {
  const auto biased = static_cast<unsigned>(x.exponent() + fpu::kExponentBias);
  return {static_cast<std::uint16_t>((x.sign_bit() ? 0x8000u : 0u) | biased), x.significand()};
}

// Keeps the compiler from moving a computation across the flag reads: the
// value is "changed" here, so everything using it comes after.
template <typename T>
inline void pin(T& v) {
  asm volatile("" : "+m"(v)::"memory");
}

inline std::string hex80(Bits80 b) {
  // As glibc's %La prints an x87 value: the top nibble before the point.
  const int biased = b.sign_exponent & 0x7FFF;
  const int exponent = (biased == 0 ? 1 : biased) - 16383 - 3;
  char text[96];
  std::snprintf(text, sizeof text, "%s0x%x.%015llxp%+d [%04x:%016llx]", (b.sign_exponent & 0x8000) ? "-" : "",
                static_cast<unsigned>(b.significand >> 60),
                static_cast<unsigned long long>(b.significand & 0x0FFFFFFFFFFFFFFFull), exponent, b.sign_exponent,
                static_cast<unsigned long long>(b.significand));
  if (biased == 0x7FFF || ((b.significand >> 63) == 0 && biased != 0)) {
    std::snprintf(text, sizeof text, "[%04x:%016llx]", b.sign_exponent, static_cast<unsigned long long>(b.significand));
  }
  return text;
}

inline std::string hex_float(std::uint32_t bits) {
  char text[64];
  std::snprintf(text, sizeof text, "%a [%08x]", static_cast<double>(std::bit_cast<float>(bits)), bits);
  return text;
}

inline std::string hex_double(std::uint64_t bits) {
  char text[64];
  std::snprintf(text, sizeof text, "%a [%016llx]", std::bit_cast<double>(bits), static_cast<unsigned long long>(bits));
  return text;
}

inline std::string conditions_text(unsigned c) {
  static const char* const names[] = {"IE", "DE", "ZE", "OE", "UE", "PE", "SF"};
  std::string s;
  for (unsigned i = 0; i < 7; ++i) {
    if ((c & (1u << i)) != 0) s += std::string(s.empty() ? "" : "|") + names[i];
  }
  return s.empty() ? "none" : s;
}

// One operation's outcome: up to 80 result bits and the conditions.
struct Outcome {
  std::uint64_t low;
  std::uint64_t high;
  unsigned conditions;
  bool operator==(const Outcome&) const = default;
};

// ---- running one operation on one type -------------------------------------

// An operand or a result is complete before the conditions are read: an
// extended value is settled (the x87 one forced out of its register, so the
// operation behind it has run), anything else pinned.
template <typename E, typename T>
void complete(T& v) {
  if constexpr (std::is_same_v<T, E>) {
    v.settle();
  } else {
    pin(v);
  }
}

// The outcome words of a result: an extended value's 80 bits, a single's
// or a double's bits, an integer or a truth value.
template <typename E, typename R>
Outcome outcome_of(R r, unsigned conditions) {
  if constexpr (std::is_same_v<R, E>) {
    const Bits80 b = bits_of(r);
    return {b.significand, b.sign_exponent, conditions};
  } else if constexpr (std::is_same_v<R, bool>) {
    return {r ? 1u : 0u, 0, conditions};
  } else if constexpr (std::is_same_v<R, float>) {
    return {std::bit_cast<std::uint32_t>(r), 0, conditions};
  } else if constexpr (std::is_same_v<R, double>) {
    return {std::bit_cast<std::uint64_t>(r), 0, conditions};
  } else {
    static_assert(std::is_same_v<R, std::uint32_t>, "an operation gives E, bool, float, double or uint32_t");
    return {r, 0, conditions};
  }
}

// One operation on type E and the conditions it alone raises: the sticky
// conditions are cleared, the operands (made before) completed, the
// operation run and its result completed, then the conditions read.
// Operands given as raw bits are turned into a float or double inside
// `op`, after the clear: 32-bit x86 code copies a float or double through
// the x87 stack, and that copy already quiets a signalling NaN and raises
// kInvalid.
template <typename E, typename Op, typename... Operands>
Outcome operate(Op op, Operands... operands) {
  E::clear();
  (complete<E>(operands), ...);
  auto result = op(operands...);
  complete<E>(result);
  const unsigned conditions = E::raised();
  return outcome_of<E>(result, conditions);
}

// A float or double made from its bits, pinned so that the copy happens
// where it stands.
template <typename F, typename Bits>
F from_bits(Bits bits) {
  F f = std::bit_cast<F>(bits);
  pin(f);
  return f;
}

// The operations of the families on operands given as encodings or bits.
template <typename E, typename Op>
Outcome binary(Bits80 a, Bits80 b, Op op) {
  return operate<E>(op, make<E>(a), make<E>(b));
}

template <typename E, typename Op>
Outcome unary(Bits80 a, Op op) {
  return operate<E>(op, make<E>(a));
}

template <typename E>
Outcome widening_single(std::uint32_t bits) {
  return operate<E>([](std::uint32_t b) { return E::widen(from_bits<float>(b)); }, bits);
}

template <typename E>
Outcome widening_double(std::uint64_t bits) {
  return operate<E>([](std::uint64_t b) { return E::widen(from_bits<double>(b)); }, bits);
}

template <typename E>
Outcome from_unsigned(std::uint32_t u) {
  return operate<E>([](std::uint32_t v) { return E::from_uint(v); }, u);
}

// ---- operand generation ------------------------------------------------------

// Every draw is sequenced (never two in one unsequenced expression), so a
// seed gives the same operands with any compiler on any machine.
class Operands {
 public:
  explicit Operands(std::uint64_t seed) : rng_(seed) {}

  std::uint64_t bits() { return rng_(); }
  unsigned below(unsigned n) { return static_cast<unsigned>(rng_() % n); }
  int between(int lo, int hi) { return lo + static_cast<int>(rng_() % static_cast<std::uint64_t>(hi - lo + 1)); }
  bool coin() { return (rng_() & 1) != 0; }

  // An unbiased exponent for a normal value, drawn near the places where
  // results change character.
  int focus_exponent() {
    switch (below(10)) {
      case 0: return between(-16382, 16383);         // anywhere
      case 1: return between(-16382, -16382 + 70);   // just above the extended subnormals
      case 2: return between(16383 - 70, 16383);     // the largest values
      case 3: return between(-150 - 3, -126 + 3);    // single subnormals on storing
      case 4: return between(-1075 - 3, -1022 + 3);  // double subnormals on storing
      case 5: return between(125, 130);              // single overflow on storing
      case 6: return between(1021, 1026);            // double overflow on storing
      case 7: return between(-8300, -8100);          // squares that underflow
      case 8: return between(8100, 8300);            // squares that overflow
      default: return between(-70, 70);              // ordinary magnitudes
    }
  }

  // A significand with its integer bit set, shaped to provoke rounding cases.
  std::uint64_t focus_significand() {
    const std::uint64_t top = 1ull << 63;
    switch (below(9)) {
      case 0: return top | (rng_() & 0xFFFF);     // just above a power of two
      case 1: return ~0ull - (rng_() & 0xFFFF);   // just below the next one
      case 2: return top;                         // a power of two
      case 3: return top | sparse();              // few bits: exact and tie products
      case 4: return halfway(24);                 // ties when stored as single
      case 5: return halfway(53);                 // ties when stored as double
      case 6: return top | (rng_() >> 40 << 40);  // a widened single
      case 7: return top | (rng_() >> 11 << 11);  // a widened double
      default: return top | rng_();
    }
  }

  Bits80 normal() {
    const unsigned s = sign();
    const int e = focus_exponent();
    return {static_cast<std::uint16_t>(s | static_cast<unsigned>(e + 16383)), focus_significand()};
  }

  // Any operand, unusual encodings included.
  Bits80 any() {
    switch (below(12)) {
      case 0: return {static_cast<std::uint16_t>(rng_()), rng_()};  // a random encoding
      case 1: return subnormal();
      case 2: return special();
      case 3: return {static_cast<std::uint16_t>(sign()), 0};
      default: return normal();
    }
  }

  Bits80 subnormal() {
    // Extended subnormals, and pseudo-denormals (integer bit set, exponent 0).
    const unsigned shift = below(64);
    std::uint64_t s = rng_() >> shift;
    if (s == 0) s = 1;
    if (below(4) == 0) s |= 1ull << 63;
    return {static_cast<std::uint16_t>(sign()), s};
  }

  Bits80 special() {
    const std::uint16_t all = static_cast<std::uint16_t>(sign() | 0x7FFF);
    switch (below(6)) {
      case 0: return {all, 1ull << 63};  // infinity
      case 1: {                          // quiet NaN
        const unsigned shift = below(64);
        return {all, (3ull << 62) | (rng_() >> shift >> 2)};
      }
      case 2: return {all, (1ull << 63) | ((rng_() >> 2) | 1)};  // signalling NaN
      case 3: return {0xFFFF, 3ull << 62};                       // indefinite
      case 4: return {all, rng_() >> 1};                         // pseudo-NaN / pseudo-infinity
      default: {                                                 // unnormal
        const unsigned s = sign();
        const int e = between(1, 0x7FFE);
        return {static_cast<std::uint16_t>(s | static_cast<unsigned>(e)), rng_() >> 1};
      }
    }
  }

  // One of the largest finite values, whose sums and products overflow.
  Bits80 largest() {
    const unsigned s = sign();
    const int e = between(0x7FFC, 0x7FFE);
    return {static_cast<std::uint16_t>(s | static_cast<unsigned>(e)), focus_significand()};
  }

  // A second operand for a + b or a - b: close in exponent, often exactly
  // half an ulp or a few ulps of the first away; or far below it, past the
  // 64 bits of a significand and past the 128 of the aligned sum, where its
  // bits only count as a sticky bit.
  Bits80 addend_for(Bits80 a) {
    const int ea = a.sign_exponent & 0x7FFF;
    if (ea == 0 || ea == 0x7FFF || below(6) == 0) return any();
    int k;
    switch (below(6)) {
      case 0: k = between(62, 66); break;
      case 1: k = between(64, 140); break;
      case 2: k = between(140, 32000); break;
      default: k = between(-3, 70); break;
    }
    const int eb = ea - k;
    if (eb <= 0 || eb >= 0x7FFF) return any();
    std::uint64_t s = focus_significand();
    switch (below(8)) {
      case 0: s = 1ull << 63; break;        // exactly half an ulp (at k = 64)
      case 1: s = 3ull << 62; break;        // three quarters
      case 2: s = (1ull << 63) | 1; break;  // half an ulp and a bit below it
      default: break;
    }
    if (k == 0 && coin()) s = a.significand ^ (rng_() & 0xFF);  // near cancellation
    return {static_cast<std::uint16_t>(sign() | static_cast<unsigned>(eb)), s};
  }

  // A second operand for a * b or a / b whose result lands at a chosen
  // exponent: anywhere, at the overflow edge or at the underflow edge.
  Bits80 factor_for(Bits80 a, bool quotient) {
    const int ea = a.sign_exponent & 0x7FFF;
    if (ea == 0 || ea == 0x7FFF || below(6) == 0) return any();
    int target;
    switch (below(4)) {
      case 0: target = between(16383 - 2, 16383 + 1); break;
      case 1: target = between(-16382 - 66, -16382 + 2); break;
      case 2: target = between(-16382 - 70, -16382 - 60); break;
      default: target = between(-100, 100); break;
    }
    const int ua = ea - 16383;
    const int ub = quotient ? ua - target : target - ua;
    if (ub < -16382 || ub > 16383) return any();
    const unsigned s = sign();
    std::uint64_t significand = focus_significand();
    if (quotient) {
      // Divisors that leave a remainder past the guard bits: just under a
      // power of two (2^63 / (2^64 - 1) is half an ulp and a little more),
      // or one unit from the dividend's significand (a quotient of 1 plus or
      // minus one part in 2^64).
      switch (below(4)) {
        case 0: significand = ~0ull - below(4); break;
        case 1: significand = (a.significand + (coin() ? 1 : ~0ull)) | (1ull << 63); break;
        default: break;
      }
    }
    return {static_cast<std::uint16_t>(s | static_cast<unsigned>(ub + 16383)), significand};
  }

  // An operand to compare with a: equal in value, a neighbour, or anything.
  Bits80 comparand_for(Bits80 a) {
    switch (below(5)) {
      case 0: return a;
      case 1: return {a.sign_exponent, a.significand + (coin() ? 1 : ~0ull)};
      case 2: return {static_cast<std::uint16_t>(a.sign_exponent ^ 0x8000), a.significand};
      default: return any();
    }
  }

  // A value to truncate: mostly in [0, 2^32), often an integer, a half or
  // tiny; also negative, at the edges of the 64-bit integer the conversion
  // makes (exponents 60 to 64, -2^63 among them), or not finite.
  Bits80 truncatable() {
    switch (below(8)) {
      case 0: return {0, 0};
      case 1: return {0, (rng_() >> 1) | 1};  // an extended subnormal
      case 2: return {static_cast<std::uint16_t>(16383 + between(-80, -1)), focus_significand()};
      case 5: {
        const std::uint64_t s = below(3) == 0 ? 1ull << 63 : focus_significand();
        return {static_cast<std::uint16_t>(sign() | static_cast<unsigned>(16383 + between(60, 64))), s};
      }
      case 6:
        return {static_cast<std::uint16_t>(0x8000u | static_cast<unsigned>(16383 + between(-2, 40))),
                focus_significand()};
      case 7: return special();
      default: {
        const int e = between(0, 31);
        std::uint64_t s = focus_significand();
        if (coin()) s &= ~0ull << (63 - e);                                                    // an integer
        if (below(4) == 0) s = (s & (~0ull << (63 - e))) | (e < 63 ? (1ull << (62 - e)) : 0);  // n + 1/2
        return {static_cast<std::uint16_t>(16383 + e), s | (1ull << 63)};
      }
    }
  }

  std::uint32_t single_bits() {
    switch (below(5)) {
      case 0: return static_cast<std::uint32_t>(rng_()) & 0x807FFFFFu;                  // subnormal or zero
      case 1: return (static_cast<std::uint32_t>(rng_()) & 0x807FFFFFu) | 0x7F800000u;  // inf or NaN
      default: return static_cast<std::uint32_t>(rng_());
    }
  }

  std::uint64_t double_bits() {
    switch (below(5)) {
      case 0: return rng_() & 0x800FFFFFFFFFFFFFull;
      case 1: return (rng_() & 0x800FFFFFFFFFFFFFull) | 0x7FF0000000000000ull;
      default: return rng_();
    }
  }

  std::uint32_t unsigned_value() {
    switch (below(3)) {
      case 0: return static_cast<std::uint32_t>(rng_() & 0xFF);
      case 1: {
        const unsigned shift = below(32);
        return static_cast<std::uint32_t>(rng_()) >> shift;
      }
      default: return static_cast<std::uint32_t>(rng_());
    }
  }

 private:
  unsigned sign() { return coin() ? 0x8000u : 0u; }

  std::uint64_t sparse() {
    std::uint64_t s = 0;
    const unsigned n = 1 + below(4);
    for (unsigned i = 0; i < n; ++i) s |= 1ull << below(63);
    return s;
  }

  // The midpoint between two values of `precision` bits, or one bit off it.
  std::uint64_t halfway(int precision) {
    const int drop = 64 - precision;
    std::uint64_t s = ((1ull << 63) | rng_()) >> drop << drop;
    s |= 1ull << (drop - 1);
    switch (below(3)) {
      case 0: return s - 1;
      case 1: return s + 1;
      default: return s;
    }
  }

  std::mt19937_64 rng_;
};

// ---- the families --------------------------------------------------------------

enum class Family {
  add,
  subtract,
  multiply,
  divide,
  negate,
  equal,
  less,
  less_equal,
  greater,
  greater_equal,
  to_float,
  to_double,
  truncate,
  widen_float,
  widen_double,
  from_uint,
};

inline constexpr Family kFamilies[] = {
    Family::add,      Family::subtract,      Family::multiply,     Family::divide,
    Family::negate,   Family::equal,         Family::less,         Family::less_equal,
    Family::greater,  Family::greater_equal, Family::to_float,     Family::to_double,
    Family::truncate, Family::widen_float,   Family::widen_double, Family::from_uint,
};

inline const char* family_name(Family f) {
  static const char* const names[] = {
      "add",     "subtract",      "multiply", "divide",    "negate",   "equal",       "less",         "less_equal",
      "greater", "greater_equal", "to_float", "to_double", "truncate", "widen_float", "widen_double", "from_uint"};
  return names[static_cast<int>(f)];
}

// For GoogleTest's messages about parameterised cases.
inline void PrintTo(Family f, std::ostream* os) { *os << family_name(f); }

// How a family's outcome is printed: 'x' extended, 'f' single, 'd' double,
// 'u' an integer or truth value.
inline char outcome_kind(Family f) {
  switch (f) {
    case Family::to_float: return 'f';
    case Family::to_double: return 'd';
    case Family::truncate:
    case Family::equal:
    case Family::less:
    case Family::less_equal:
    case Family::greater:
    case Family::greater_equal: return 'u';
    default: return 'x';
  }
}

inline std::string outcome_text(const Outcome& o, char kind) {
  std::string value;
  switch (kind) {
    case 'x': value = hex80({static_cast<std::uint16_t>(o.high), o.low}); break;
    case 'f': value = hex_float(static_cast<std::uint32_t>(o.low)); break;
    case 'd': value = hex_double(o.low); break;
    default: value = std::to_string(o.low); break;
  }
  return value + " " + conditions_text(o.conditions);
}

// Draws `count` operand sets for one family and hands each to
// `sink(describe, run)`: describe() gives the operands' text, run(E{}) the
// outcome of the operation on type E.
template <typename Sink>
void run_family(Family family, std::uint64_t count, Operands& g, Sink&& sink) {
  const auto pair_text = [](Bits80 a, Bits80 b) { return [a, b] { return "a = " + hex80(a) + ", b = " + hex80(b); }; };
  const auto one_text = [](Bits80 a) { return [a] { return "a = " + hex80(a); }; };
  for (std::uint64_t i = 0; i < count; ++i) {
    switch (family) {
      case Family::add:
      case Family::subtract: {
        const Bits80 a = g.below(8) == 0 ? g.largest() : g.coin() ? g.normal() : g.any();
        const Bits80 b = g.below(8) == 0 ? g.largest() : g.addend_for(a);
        if (family == Family::add) {
          sink(pair_text(a, b),
               [&](auto e) { return binary<decltype(e)>(a, b, [](auto x, auto y) { return x + y; }); });
        } else {
          sink(pair_text(a, b),
               [&](auto e) { return binary<decltype(e)>(a, b, [](auto x, auto y) { return x - y; }); });
        }
        break;
      }
      case Family::multiply:
      case Family::divide: {
        const bool quotient = family == Family::divide;
        const Bits80 a = g.coin() ? g.normal() : g.any();
        const Bits80 b = g.factor_for(a, quotient);
        if (quotient) {
          sink(pair_text(a, b),
               [&](auto e) { return binary<decltype(e)>(a, b, [](auto x, auto y) { return x / y; }); });
        } else {
          sink(pair_text(a, b),
               [&](auto e) { return binary<decltype(e)>(a, b, [](auto x, auto y) { return x * y; }); });
        }
        break;
      }
      case Family::negate: {
        const Bits80 a = g.any();
        sink(one_text(a), [&](auto e) { return unary<decltype(e)>(a, [](auto x) { return -x; }); });
        break;
      }
      case Family::equal:
      case Family::less:
      case Family::less_equal:
      case Family::greater:
      case Family::greater_equal: {
        const Bits80 a = g.any();
        const Bits80 b = g.comparand_for(a);
        const auto text = pair_text(a, b);
        switch (family) {
          case Family::equal:
            sink(text, [&](auto e) { return binary<decltype(e)>(a, b, [](auto x, auto y) { return x == y; }); });
            break;
          case Family::less:
            sink(text, [&](auto e) { return binary<decltype(e)>(a, b, [](auto x, auto y) { return x < y; }); });
            break;
          case Family::less_equal:
            sink(text, [&](auto e) { return binary<decltype(e)>(a, b, [](auto x, auto y) { return x <= y; }); });
            break;
          case Family::greater:
            sink(text, [&](auto e) { return binary<decltype(e)>(a, b, [](auto x, auto y) { return x > y; }); });
            break;
          default:
            sink(text, [&](auto e) { return binary<decltype(e)>(a, b, [](auto x, auto y) { return x >= y; }); });
            break;
        }
        break;
      }
      case Family::to_float: {
        const Bits80 a = g.any();
        sink(one_text(a), [&](auto e) { return unary<decltype(e)>(a, [](auto x) { return x.to_float(); }); });
        break;
      }
      case Family::to_double: {
        const Bits80 a = g.any();
        sink(one_text(a), [&](auto e) { return unary<decltype(e)>(a, [](auto x) { return x.to_double(); }); });
        break;
      }
      case Family::truncate: {
        const Bits80 a = g.truncatable();
        sink(one_text(a), [&](auto e) { return unary<decltype(e)>(a, [](auto x) { return x.truncate(); }); });
        break;
      }
      case Family::widen_float: {
        const std::uint32_t f = g.single_bits();
        sink([f] { return "f = " + hex_float(f); }, [&](auto e) { return widening_single<decltype(e)>(f); });
        break;
      }
      case Family::widen_double: {
        const std::uint64_t d = g.double_bits();
        sink([d] { return "d = " + hex_double(d); }, [&](auto e) { return widening_double<decltype(e)>(d); });
        break;
      }
      case Family::from_uint: {
        const std::uint32_t u = g.unsigned_value();
        sink([u] { return "u = " + std::to_string(u); }, [&](auto e) { return from_unsigned<decltype(e)>(u); });
        break;
      }
    }
  }
}

// A running 64-bit digest of outcomes (FNV-1a over the three words).
struct Digest {
  std::uint64_t value = 0xcbf29ce484222325ull;
  void add(const Outcome& o) {
    for (std::uint64_t w : {o.low, o.high, std::uint64_t{o.conditions}}) {
      for (int i = 0; i < 8; ++i) {
        value ^= (w >> (8 * i)) & 0xFF;
        value *= 0x100000001b3ull;
      }
    }
  }
};

#if defined(TEMPCONV_HAVE_X87_UNIT)

struct Tally {
  std::uint64_t compared = 0;
  std::uint64_t mismatched = 0;
  std::vector<std::string> first;  // the first few mismatches, described
  std::uint64_t raised[6] = {};    // outcomes of the x87 with each condition, by bit
};

// Both types over `count` operand sets of one family.
inline Tally compare_family(Family family, std::uint64_t count, Operands& g) {
  Tally t;
  const char kind = outcome_kind(family);
  run_family(family, count, g, [&](auto describe, auto run) {
    const Outcome x87 = run(fpu::X87Extended{});
    const Outcome soft = run(fpu::SoftExtended{});
    ++t.compared;
    for (unsigned bit = 0; bit < 6; ++bit) {
      if ((x87.conditions & (1u << bit)) != 0) ++t.raised[bit];
    }
    if (x87 == soft) return;
    ++t.mismatched;
    if (t.first.size() < 12) {
      t.first.push_back(std::string(family_name(family)) + ": " + describe() +
                        "\n    x87:  " + outcome_text(x87, kind) + "\n    soft: " + outcome_text(soft, kind));
    }
  });
  return t;
}

#endif

}  // namespace tempconv::differential
