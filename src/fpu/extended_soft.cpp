// The software extended type's operations (extended_soft.hpp): operands
// decoded, the exact result in integers, one rounding as the x87 rounds.
#include "fpu/extended_soft.hpp"

#include <bit>
#include <limits>

#include "fpu/bit_cast.hpp"
#include "fpu/uint128.hpp"
#include "sys/assertion.hpp"

namespace tempconv::fpu {

namespace {

thread_local unsigned soft_conditions = 0;

void raise(unsigned conditions) { soft_conditions |= conditions; }

constexpr unsigned kMaxBiased = 0x7FFF;  // all ones: infinities and NaNs
constexpr unsigned kSignBit = 0x8000;
constexpr std::uint64_t kIntegerBit = 1ull << 63;
constexpr std::uint64_t kQuietBit = 1ull << 62;
// The negative quiet NaN that an invalid operation delivers.
constexpr unsigned kIndefiniteSignExponent = kSignBit | kMaxBiased;
constexpr std::uint64_t kIndefiniteSignificand = kIntegerBit | kQuietBit;

constexpr SoftEncoding kIndefinite{kIndefiniteSignExponent, kIndefiniteSignificand};

enum class Kind { zero, finite, infinity, quiet_nan, signalling_nan, unsupported };

// An operand taken apart. For a finite value, value = significand *
// 2^(exponent - 63); a subnormal or pseudo-denormal encoding has the
// exponent of the smallest normal, as the x87 reads it. `exponent` and
// `denormal` mean something only for a finite operand and are zero for the
// other kinds.
struct Operand {
  Kind kind;
  bool negative;
  bool denormal{};
  int exponent{};
  std::uint64_t significand{};
};

Operand decode(SoftEncoding e) {
  const bool negative = (e.sign_exponent & kSignBit) != 0;
  const unsigned biased = e.sign_exponent & kMaxBiased;
  const std::uint64_t s = e.significand;
  if (biased == 0) {
    if (s == 0) return {.kind = Kind::zero, .negative = negative};
    return {Kind::finite, negative, true, 1 - kExponentBias, s};
  }
  if ((s & kIntegerBit) == 0) return {.kind = Kind::unsupported, .negative = negative, .significand = s};
  if (biased == kMaxBiased) {
    if (s == kIntegerBit) return {.kind = Kind::infinity, .negative = negative, .significand = s};
    const Kind nan = (s & kQuietBit) != 0 ? Kind::quiet_nan : Kind::signalling_nan;
    return {.kind = nan, .negative = negative, .significand = s};
  }
  return {Kind::finite, negative, false, static_cast<int>(biased) - kExponentBias, s};
}

bool is_nan(const Operand& x) { return x.kind == Kind::quiet_nan || x.kind == Kind::signalling_nan; }

unsigned sign_of(bool negative) { return negative ? kSignBit : 0u; }

SoftEncoding zero(bool negative) { return {sign_of(negative), 0}; }
SoftEncoding infinity(bool negative) { return {sign_of(negative) | kMaxBiased, kIntegerBit}; }

// The NaN result of an operation with at least one NaN operand (and no
// unsupported one): the NaN with the larger significand (so a quiet one
// before a signalling one), made quiet; of two with equal significands, the
// positive one. A signalling one raises kInvalid.
SoftEncoding propagate_nan(const Operand& a, const Operand& b) {
  if (a.kind == Kind::signalling_nan || b.kind == Kind::signalling_nan) raise(kInvalid);
  const Operand* pick = &a;
  if (!is_nan(a)) {
    pick = &b;
  } else if (is_nan(b)) {
    if (b.significand > a.significand || (b.significand == a.significand && !b.negative)) pick = &b;
  }
  return {sign_of(pick->negative) | kMaxBiased, pick->significand | kQuietBit};
}

// A binary format that results are rounded into.
struct Format {
  int precision;     // significand bits, the leading one included
  int min_exponent;  // exponent of the smallest normal value
  int max_exponent;  // exponent of the largest finite value
};

// 64-bit significand, exponents -16382..16383 (biased 1..32766).
constexpr Format kExtendedFormat{64, 1 - kExponentBias, kExponentBias};
constexpr Format kDoubleFormat{53, -1022, 1023};
constexpr Format kSingleFormat{24, -126, 127};

// An exact result: magnitude * 2^exponent, where bit 0 of magnitude may
// stand for further non-zero bits below it (a sticky bit). Producers keep the
// leading bit at least 60 places above bit 0 whenever they set that bit, so
// it lies far below any rounding position.
struct Exact {
  bool negative;
  int exponent;
  UInt128 magnitude;  // never 0
};

struct Shifted {
  UInt128 quotient;  // magnitude / 2^shift rounded to nearest, ties to even
  bool inexact;
};

// `magnitude` has its leading bit at 127; shift >= 1 (the half below needs
// a bit under the kept ones).
Shifted shift_right_rounded(UInt128 magnitude, int shift) {
  TEMPCONV_ASSERT(magnitude.leading_bit() == 127 && shift >= 1);
  const UInt128 top = UInt128{1} << 127;
  if (shift > 128) return {UInt128{0}, true};
  if (shift == 128) return {magnitude == top ? UInt128{0} : UInt128{1}, true};
  const UInt128 kept = magnitude >> shift;
  const UInt128 dropped = magnitude - (kept << shift);
  const UInt128 half = UInt128{1} << (shift - 1);
  const bool up = dropped > half || (dropped == half && (kept.low() & 1) != 0);
  return {kept + UInt128{up}, dropped != UInt128{0}};
}

// Where a rounded result lies in its format's range.
enum class Range { normal, tiny, overflow };

struct Rounded {
  Range range;
  bool negative;
  int exponent{};               // of the leading bit, for a normal result only
  std::uint64_t significand{};  // `precision` bits; fewer for a tiny result; none for overflow
};

// One rounding of an exact value into `format`, raising what the x87 raises
// with every condition masked: overflow gives infinity with kOverflow and
// kInexact; a result that is tiny after rounding (below the smallest normal
// when rounded with unbounded exponent) is rounded again at the subnormal
// spacing, with kUnderflow and kInexact when that rounding is inexact.
Rounded round_into(const Format& format, Exact x) {
  // A zero magnitude has no leading bit to place at 127: exact zeros are
  // results of their own, never rounded.
  TEMPCONV_ASSERT(x.magnitude != UInt128{0});
  const int lead = x.magnitude.leading_bit();
  const UInt128 magnitude = x.magnitude << (127 - lead);
  const int exponent = x.exponent + lead;

  Shifted n = shift_right_rounded(magnitude, 128 - format.precision);
  int rounded_exponent = exponent;
  if ((n.quotient >> format.precision) != UInt128{0}) {
    n.quotient >>= 1;
    ++rounded_exponent;
  }
  if (rounded_exponent > format.max_exponent) {
    raise(kOverflow | kInexact);
    return {.range = Range::overflow, .negative = x.negative};
  }
  if (rounded_exponent >= format.min_exponent) {
    if (n.inexact) raise(kInexact);
    return {Range::normal, x.negative, rounded_exponent, static_cast<std::uint64_t>(n.quotient)};
  }
  const Shifted t = shift_right_rounded(magnitude, 128 - format.precision + (format.min_exponent - exponent));
  if (t.inexact) raise(kUnderflow | kInexact);
  return {.range = Range::tiny, .negative = x.negative, .significand = static_cast<std::uint64_t>(t.quotient)};
}

SoftEncoding round_to_extended(Exact x) {
  const Rounded r = round_into(kExtendedFormat, x);
  const unsigned sign = sign_of(r.negative);
  switch (r.range) {
    case Range::overflow: return infinity(r.negative);
    case Range::normal: return {sign | static_cast<unsigned>(r.exponent + kExponentBias), r.significand};
    case Range::tiny: break;
  }
  // A subnormal rounded up to the smallest normal takes the normal encoding.
  return {sign | ((r.significand & kIntegerBit) != 0 ? 1u : 0u), r.significand};
}

// Packs a rounding into an IEEE interchange format of `bits` total width.
// The significand's leading bit lands on the exponent field's lowest bit, so
// adding it there turns the stored exponent (one less) into the right one,
// and a subnormal that rounded up becomes the smallest normal by itself.
template <typename Bits>
Bits pack_interchange(const Format& format, const Rounded& r) {
  constexpr int kWidth = std::numeric_limits<Bits>::digits;
  const int fraction_bits = format.precision - 1;
  const Bits sign = r.negative ? Bits{1} << (kWidth - 1) : Bits{0};
  const int bias = format.max_exponent;
  const Bits all_ones = (Bits{1} << (kWidth - 1 - fraction_bits)) - 1;
  switch (r.range) {
    case Range::overflow: return sign | (all_ones << fraction_bits);
    case Range::normal:
      return sign + (static_cast<Bits>(r.exponent + bias - 1) << fraction_bits) + static_cast<Bits>(r.significand);
    case Range::tiny: break;
  }
  return sign | static_cast<Bits>(r.significand);
}

Exact exact_of(const Operand& x) { return {x.negative, x.exponent - 63, UInt128{x.significand}}; }

// What the x87 checks before it computes: unsupported encodings, then NaNs,
// then (but after a division by zero) denormal operands. Returns true with
// `result` set when the operands alone decide the outcome.
bool screen_invalid(const Operand& a, const Operand& b, SoftEncoding& result) {
  if (a.kind == Kind::unsupported || b.kind == Kind::unsupported) {
    raise(kInvalid);
    result = kIndefinite;
    return true;
  }
  if (is_nan(a) || is_nan(b)) {
    result = propagate_nan(a, b);
    return true;
  }
  return false;
}

void raise_denormal(const Operand& a, const Operand& b) {
  if (a.denormal || b.denormal) raise(kDenormal);
}

bool screen_operands(const Operand& a, const Operand& b, SoftEncoding& result) {
  if (screen_invalid(a, b, result)) return true;
  raise_denormal(a, b);
  return false;
}

SoftEncoding invalid_operation() {
  raise(kInvalid);
  return kIndefinite;
}

SoftEncoding add_operands(const Operand& a, Operand b, bool subtract) {
  SoftEncoding result{};
  if (screen_operands(a, b, result)) return result;
  if (subtract) b.negative = !b.negative;

  if (a.kind == Kind::infinity || b.kind == Kind::infinity) {
    if (a.kind == Kind::infinity && b.kind == Kind::infinity && a.negative != b.negative) return invalid_operation();
    return infinity(a.kind == Kind::infinity ? a.negative : b.negative);
  }
  if (a.kind == Kind::zero && b.kind == Kind::zero) return zero(a.negative && b.negative);
  if (a.kind == Kind::zero) return round_to_extended(exact_of(b));
  if (b.kind == Kind::zero) return round_to_extended(exact_of(a));

  // Align on the larger exponent with 62 guard bits below each significand;
  // bits shifted out of the smaller one are kept as a sticky bit 0 (at a
  // distance of 128 or more, all of them).
  const Operand& big = a.exponent >= b.exponent ? a : b;
  const Operand& small = a.exponent >= b.exponent ? b : a;
  const int distance = big.exponent - small.exponent;
  const UInt128 big_magnitude = UInt128{big.significand} << 62;
  const UInt128 small_aligned = UInt128{small.significand} << 62;
  const UInt128 shifted = small_aligned >> distance;
  const UInt128 small_magnitude = shifted | UInt128{(shifted << distance) != small_aligned};

  const int exponent = big.exponent - 63 - 62;
  if (a.negative == b.negative) return round_to_extended({a.negative, exponent, big_magnitude + small_magnitude});
  if (big_magnitude == small_magnitude) return zero(false);
  if (big_magnitude > small_magnitude)
    return round_to_extended({big.negative, exponent, big_magnitude - small_magnitude});
  return round_to_extended({small.negative, exponent, small_magnitude - big_magnitude});
}

SoftEncoding multiply_operands(const Operand& a, const Operand& b) {
  SoftEncoding result{};
  if (screen_operands(a, b, result)) return result;
  const bool negative = a.negative != b.negative;
  if (a.kind == Kind::infinity || b.kind == Kind::infinity) {
    if (a.kind == Kind::zero || b.kind == Kind::zero) return invalid_operation();
    return infinity(negative);
  }
  if (a.kind == Kind::zero || b.kind == Kind::zero) return zero(negative);
  const UInt128 product = multiply_wide(a.significand, b.significand);
  return round_to_extended({negative, a.exponent + b.exponent - 126, product});
}

// Shifts a finite non-zero significand until its integer bit is set.
Operand normalised(Operand x) {
  TEMPCONV_ASSERT(x.significand != 0);
  const int shift = std::countl_zero(x.significand);
  x.significand <<= shift;
  x.exponent -= shift;
  return x;
}

SoftEncoding divide_operands(const Operand& a, const Operand& b) {
  SoftEncoding result{};
  if (screen_invalid(a, b, result)) return result;
  const bool negative = a.negative != b.negative;
  // A zero divisor takes precedence over a denormal dividend.
  if (b.kind == Kind::zero && a.kind != Kind::infinity) {
    if (a.kind == Kind::zero) return invalid_operation();
    raise(kDivideByZero);
    return infinity(negative);
  }
  raise_denormal(a, b);
  if (a.kind == Kind::infinity) {
    if (b.kind == Kind::infinity) return invalid_operation();
    return infinity(negative);
  }
  if (b.kind == Kind::infinity) return zero(negative);
  if (a.kind == Kind::zero) return zero(negative);

  // Both significands normalised, the quotient of (a << 64) by b lies in
  // (2^63, 2^65): the result's bits, but not the ones that decide its
  // rounding. Long division by one more 64-bit step gives 62 of those below
  // it, the rest and the remainder folded into a sticky bit.
  const Operand n = normalised(a);
  const Operand d = normalised(b);
  const WideQuotient high = divide_wide(UInt128{n.significand, 0}, d.significand);
  const WideQuotient low = divide_wide(UInt128{high.remainder, 0}, d.significand);
  const bool sticky = (low.quotient.low() & 3) != 0 || low.remainder != 0;
  const UInt128 magnitude = (high.quotient << 62) | (low.quotient >> 2) | UInt128{sticky};
  return round_to_extended({negative, n.exponent - d.exponent - 64 - 62, magnitude});
}

enum class Order { less, equal, greater, unordered };

// The order of the magnitudes of two zeros, finite values or infinities: by
// kind, zero below finite below infinity; two finite ones by exponent, then
// significand, once both are normalised.
Order compare_magnitudes(const Operand& a, const Operand& b) {
  if (a.kind != b.kind) return a.kind == Kind::zero || b.kind == Kind::infinity ? Order::less : Order::greater;
  if (a.kind != Kind::finite) return Order::equal;
  const Operand na = normalised(a);
  const Operand nb = normalised(b);
  const auto below = [](const Operand& x, const Operand& y) {
    return x.exponent < y.exponent || (x.exponent == y.exponent && x.significand < y.significand);
  };
  if (below(na, nb)) return Order::less;
  return below(nb, na) ? Order::greater : Order::equal;
}

// The order of two values; `signalling` makes any NaN invalid, otherwise
// only a signalling one is. Both zeros count as positive.
Order compare(SoftEncoding ea, SoftEncoding eb, bool signalling) {
  const Operand a = decode(ea);
  const Operand b = decode(eb);
  if (a.kind == Kind::unsupported || b.kind == Kind::unsupported) {
    raise(kInvalid);
    return Order::unordered;
  }
  if (is_nan(a) || is_nan(b)) {
    if (signalling || a.kind == Kind::signalling_nan || b.kind == Kind::signalling_nan) raise(kInvalid);
    return Order::unordered;
  }
  if (a.denormal || b.denormal) raise(kDenormal);
  const bool a_negative = a.negative && a.kind != Kind::zero;
  const bool b_negative = b.negative && b.kind != Kind::zero;
  if (a_negative != b_negative) return a_negative ? Order::less : Order::greater;
  return a_negative ? compare_magnitudes(b, a) : compare_magnitudes(a, b);
}

// Exact widening of an IEEE interchange value with `fraction_bits` stored
// fraction bits and exponent `bias`.
template <typename Bits>
SoftEncoding widen_interchange(Bits bits, int fraction_bits, int bias) {
  constexpr int kWidth = std::numeric_limits<Bits>::digits;
  const bool negative = (bits >> (kWidth - 1)) != 0;
  const unsigned sign = sign_of(negative);
  const Bits fraction_mask = (Bits{1} << fraction_bits) - 1;
  const auto fraction = static_cast<std::uint64_t>(bits & fraction_mask);
  const auto biased = static_cast<int>((bits >> fraction_bits) & ((Bits{1} << (kWidth - 1 - fraction_bits)) - 1));
  const int max_biased = 2 * bias + 1;
  const int to_top = 63 - fraction_bits;  // places from the fraction to the significand's top
  if (biased == max_biased) {
    if (fraction == 0) return infinity(negative);
    const std::uint64_t quiet = std::uint64_t{1} << (fraction_bits - 1);
    if ((fraction & quiet) == 0) raise(kInvalid);
    return {sign | kMaxBiased, kIntegerBit | ((fraction | quiet) << to_top)};
  }
  if (biased == 0) {
    if (fraction == 0) return zero(negative);
    raise(kDenormal);
    const int shift = std::countl_zero(fraction);
    const int exponent = (1 - bias) - fraction_bits + (63 - shift);
    return {sign | static_cast<unsigned>(exponent + kExponentBias), fraction << shift};
  }
  return {sign | static_cast<unsigned>(biased - bias + kExponentBias), kIntegerBit | (fraction << to_top)};
}

// Rounds an extended value into an interchange format, as the x87 store does.
template <typename Bits>
Bits narrow(SoftEncoding e, const Format& format) {
  constexpr int kWidth = std::numeric_limits<Bits>::digits;
  const int fraction_bits = format.precision - 1;
  const Bits sign_bit = Bits{1} << (kWidth - 1);
  const Bits exponent_ones = ((Bits{1} << (kWidth - 1 - fraction_bits)) - 1) << fraction_bits;
  const Bits quiet = Bits{1} << (fraction_bits - 1);
  const Operand x = decode(e);
  const Bits sign = x.negative ? sign_bit : Bits{0};
  switch (x.kind) {
    case Kind::unsupported: raise(kInvalid); return sign_bit | exponent_ones | quiet;
    case Kind::signalling_nan: raise(kInvalid); [[fallthrough]];
    case Kind::quiet_nan: {
      const auto fraction = static_cast<Bits>((x.significand & ~kIntegerBit) >> (63 - fraction_bits));
      return sign | exponent_ones | quiet | fraction;
    }
    case Kind::infinity: return sign | exponent_ones;
    case Kind::zero: return sign;
    case Kind::finite: break;
  }
  // The store raises no kDenormal for a subnormal extended source.
  return pack_interchange<Bits>(format, round_into(format, exact_of(x)));
}

}  // namespace

SoftExtended SoftExtended::widen(float f) {
  return SoftExtended(widen_interchange(bit_cast<std::uint32_t>(f), 23, 127));
}

SoftExtended SoftExtended::widen(double d) {
  return SoftExtended(widen_interchange(bit_cast<std::uint64_t>(d), 52, 1023));
}

SoftExtended SoftExtended::from_uint(std::uint32_t u) {
  if (u == 0) return SoftExtended();
  const int shift = std::countl_zero(std::uint64_t{u});
  return SoftExtended({static_cast<unsigned>(63 - shift + kExponentBias), std::uint64_t{u} << shift});
}

SoftExtended SoftExtended::from_parts(bool negative, int exponent, std::uint64_t significand) {
  // The same encoding as the x87 type builds, bit for bit, for any argument.
  const unsigned sign = sign_of(negative);
  if (significand == 0) return SoftExtended({sign, 0});
  return SoftExtended({static_cast<unsigned>(exponent + kExponentBias) | sign, significand});
}

SoftExtended SoftExtended::add(SoftExtended a, SoftExtended b, bool subtract) {
  return SoftExtended(add_operands(decode(a.encoding()), decode(b.encoding()), subtract));
}

SoftExtended SoftExtended::multiply(SoftExtended a, SoftExtended b) {
  return SoftExtended(multiply_operands(decode(a.encoding()), decode(b.encoding())));
}

SoftExtended SoftExtended::divide(SoftExtended a, SoftExtended b) {
  return SoftExtended(divide_operands(decode(a.encoding()), decode(b.encoding())));
}

bool operator==(SoftExtended a, SoftExtended b) { return compare(a.encoding(), b.encoding(), false) == Order::equal; }

bool operator<(SoftExtended a, SoftExtended b) { return compare(a.encoding(), b.encoding(), true) == Order::less; }

bool operator<=(SoftExtended a, SoftExtended b) {
  const Order o = compare(a.encoding(), b.encoding(), true);
  return o == Order::less || o == Order::equal;
}

bool operator>(SoftExtended a, SoftExtended b) { return compare(a.encoding(), b.encoding(), true) == Order::greater; }

bool operator>=(SoftExtended a, SoftExtended b) {
  const Order o = compare(a.encoding(), b.encoding(), true);
  return o == Order::greater || o == Order::equal;
}

float SoftExtended::to_float() const { return bit_cast<float>(narrow<std::uint32_t>(encoding(), kSingleFormat)); }

double SoftExtended::to_double() const { return bit_cast<double>(narrow<std::uint64_t>(encoding(), kDoubleFormat)); }

std::uint32_t SoftExtended::truncate() const {
  // As the x87 conversion to a 64-bit integer toward zero, of which the
  // program keeps the low 32 bits. Out of range gives the integer
  // indefinite 0x8000000000000000, whose low half is 0.
  const Operand x = decode(encoding());
  if (x.kind == Kind::zero) return 0;
  if (x.kind != Kind::finite) {
    raise(kInvalid);
    return 0;
  }
  if (x.exponent > 63 || (x.exponent == 63 && !(x.negative && x.significand == kIntegerBit))) {
    raise(kInvalid);
    return 0;
  }
  if (x.exponent < 0) {
    raise(kInexact);
    return 0;
  }
  const int fraction_bits = 63 - x.exponent;
  const std::uint64_t whole = fraction_bits == 0 ? x.significand : x.significand >> fraction_bits;
  if (fraction_bits > 0 && (x.significand << (64 - fraction_bits)) != 0) raise(kInexact);
  const std::uint64_t value = x.negative ? ~whole + 1 : whole;
  return static_cast<std::uint32_t>(value);
}

unsigned SoftExtended::raised() { return soft_conditions & kAllConditions & ~kStackFault; }

void SoftExtended::clear() { soft_conditions = 0; }

}  // namespace tempconv::fpu
