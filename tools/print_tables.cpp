// The table printer: every table of computed constants in src/, printed as
// the source spells it, from exact integer arithmetic alone (no floating
// point computes an entry, so the host's unit cannot colour the result):
//
//   src/streams/powers_of_ten.cpp   kDoublePowersOfTen     10^n held in double, 0 <= n <= 308
//   src/streams/powers_of_ten.cpp   kExtendedPowersOfTen   10^n held in extended, 0 <= n <= 44
//   src/streams/format_real.cpp     kHalfUnit              5 x 10^-(k+1) nearest double, 0 <= k <= 20
//   src/streams/decimal_to_binary.cpp  prescale_divisor    10^2466 to 53 bits
//
// The other constant arrays of src/ are lists rather than computed values
// (the signals the console catches, escape sequences, messages) and have
// nothing to regenerate.
//
//   print_tables                  each table, after a line naming its file
//   print_tables --compare ROOT   compares each with the text under ROOT (the
//                                 top of the source tree); exit status 1 and
//                                 the first line that differs when one does
//
// Both powerings are binary powering from P = 1, B = 10: P = P x B for each
// set bit of n from the lowest, B = B x B between them. Values are held as a
// significand and a power of two, each product formed exactly and rounded
// half to even: to 64 bits and then to 53 for the double powers (the
// product of an extended multiplication stored into a double), to 64 bits
// for the extended ones.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A natural number of any size, in 32-bit limbs from the lowest; no leading
// zero limbs, so zero has none.
class Natural {
 public:
  Natural() = default;
  explicit Natural(std::uint64_t n) {
    while (n != 0) {
      limbs_.push_back(static_cast<std::uint32_t>(n));
      n >>= 32;
    }
  }

  bool is_zero() const { return limbs_.empty(); }
  int bit_length() const {
    if (limbs_.empty()) return 0;
    int top = 0;
    for (std::uint32_t l = limbs_.back(); l != 0; l >>= 1) ++top;
    return static_cast<int>(limbs_.size() - 1) * 32 + top;
  }
  bool bit(int i) const {
    const auto limb = static_cast<std::size_t>(i / 32);
    return limb < limbs_.size() && ((limbs_[limb] >> (i % 32)) & 1u) != 0;
  }
  // The low 64 bits.
  std::uint64_t low64() const {
    std::uint64_t v = 0;
    if (limbs_.size() > 1) v = std::uint64_t{limbs_[1]} << 32;
    if (!limbs_.empty()) v |= limbs_[0];
    return v;
  }

  friend Natural operator*(const Natural& a, const Natural& b) {
    Natural r;
    if (a.is_zero() || b.is_zero()) return r;
    r.limbs_.assign(a.limbs_.size() + b.limbs_.size(), 0);
    for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
      std::uint64_t carry = 0;
      for (std::size_t j = 0; j < b.limbs_.size(); ++j) {
        const std::uint64_t t = std::uint64_t{a.limbs_[i]} * b.limbs_[j] + r.limbs_[i + j] + carry;
        r.limbs_[i + j] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
      }
      r.limbs_[i + b.limbs_.size()] = static_cast<std::uint32_t>(carry);
    }
    r.trim();
    return r;
  }
  friend Natural operator+(const Natural& a, const Natural& b) {
    Natural r;
    const std::size_t n = a.limbs_.size() > b.limbs_.size() ? a.limbs_.size() : b.limbs_.size();
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint64_t t = std::uint64_t{a.limb(i)} + b.limb(i) + carry;
      r.limbs_.push_back(static_cast<std::uint32_t>(t));
      carry = t >> 32;
    }
    if (carry != 0) r.limbs_.push_back(static_cast<std::uint32_t>(carry));
    return r;
  }
  // a - b for a >= b.
  friend Natural operator-(const Natural& a, const Natural& b) {
    Natural r;
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
      std::int64_t t = std::int64_t{a.limbs_[i]} - b.limb(i) - borrow;
      borrow = t < 0 ? 1 : 0;
      if (t < 0) t += std::int64_t{1} << 32;
      r.limbs_.push_back(static_cast<std::uint32_t>(t));
    }
    r.trim();
    return r;
  }
  friend Natural operator<<(const Natural& a, int n) {
    if (a.is_zero()) return a;
    Natural r;
    r.limbs_.assign(static_cast<std::size_t>(n / 32), 0);
    const int s = n % 32;
    std::uint32_t carry = 0;
    for (std::uint32_t l : a.limbs_) {
      r.limbs_.push_back(s == 0 ? l : (l << s) | carry);
      carry = s == 0 ? 0 : l >> (32 - s);
    }
    if (carry != 0) r.limbs_.push_back(carry);
    return r;
  }
  friend Natural operator>>(const Natural& a, int n) {
    Natural r;
    const auto skip = static_cast<std::size_t>(n / 32);
    const int s = n % 32;
    for (std::size_t i = skip; i < a.limbs_.size(); ++i) {
      const std::uint32_t high = i + 1 < a.limbs_.size() ? a.limbs_[i + 1] : 0;
      r.limbs_.push_back(s == 0 ? a.limbs_[i] : (a.limbs_[i] >> s) | (high << (32 - s)));
    }
    r.trim();
    return r;
  }
  friend int compare(const Natural& a, const Natural& b) {
    if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
    for (std::size_t i = a.limbs_.size(); i-- > 0;) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
  }

 private:
  std::uint32_t limb(std::size_t i) const { return i < limbs_.size() ? limbs_[i] : 0; }
  void trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }

  std::vector<std::uint32_t> limbs_;
};

Natural power_of_two(int n) { return Natural(1) << n; }

// a / b and a % b by shifting and subtracting, for b != 0.
void divide(const Natural& a, const Natural& b, Natural& quotient, Natural& remainder) {
  quotient = Natural();
  remainder = Natural();
  for (int i = a.bit_length() - 1; i >= 0; --i) {
    remainder = remainder << 1;
    if (a.bit(i)) remainder = remainder + Natural(1);
    quotient = quotient << 1;
    if (compare(remainder, b) >= 0) {
      remainder = remainder - b;
      quotient = quotient + Natural(1);
    }
  }
}

// A positive binary number: significand x 2^scale.
struct Binary {
  Natural significand;
  int scale = 0;

  // The exponent of its leading bit: 2^exponent <= value < 2^(exponent + 1).
  int exponent() const { return significand.bit_length() - 1 + scale; }
};

// `value` rounded to `bits` significant bits, half to even; `sticky` stands
// for non-zero bits below the significand (a remainder), which make a
// dropped half more than half.
Binary rounded(const Binary& value, int bits, bool sticky = false) {
  const int excess = value.significand.bit_length() - bits;
  if (excess <= 0) return value;
  Natural kept = value.significand >> excess;
  const Natural dropped = value.significand - (kept << excess);
  const int order = compare(dropped, power_of_two(excess - 1));
  if (order > 0 || (order == 0 && (sticky || kept.bit(0)))) kept = kept + Natural(1);
  Binary r{kept, value.scale + excess};
  // A carry out of the kept bits leaves a power of two: drop its zero.
  if (r.significand.bit_length() > bits) r = Binary{r.significand >> 1, r.scale + 1};
  return r;
}

Binary times(const Binary& a, const Binary& b) { return {a.significand * b.significand, a.scale + b.scale}; }

// 10^n by binary powering, each product passed through `round`.
template <class Round>
Binary powered(int n, Round round) {
  Binary p{Natural(1), 0};
  Binary b{Natural(10), 0};
  for (int m = n; m > 0;) {
    if (m % 2 == 1) p = round(times(p, b));
    m /= 2;
    if (m > 0) b = round(times(b, b));
  }
  return p;
}

Binary double_power(int n) {
  return powered(n, [](const Binary& x) { return rounded(rounded(x, 64), 53); });
}

Binary extended_power(int n) {
  return powered(n, [](const Binary& x) { return rounded(x, 64); });
}

// The significand as exactly `bits` bits, shifted up where it has fewer.
std::uint64_t significand_bits(const Binary& x, int bits) {
  const int missing = bits - x.significand.bit_length();
  return (missing > 0 ? x.significand << missing : x.significand).low64();
}

// A double as a C hexfloat: 0x1.<13 hex digits>p<exponent>, with trailing
// zeros of the fraction dropped (and the point with them) when `trimmed`.
std::string hexfloat(const Binary& x, bool trimmed) {
  const std::uint64_t fraction = significand_bits(x, 53) & ((std::uint64_t{1} << 52) - 1);
  char digits[16];
  std::snprintf(digits, sizeof digits, "%013llx", static_cast<unsigned long long>(fraction));
  std::string f = digits;
  if (trimmed) {
    while (!f.empty() && f.back() == '0') f.pop_back();
  }
  char exponent[16];
  std::snprintf(exponent, sizeof exponent, "p%+d", x.exponent());
  return "0x1" + (f.empty() ? std::string() : "." + f) + exponent;
}

Natural ten_to(int n) {
  Natural p(1);
  for (int i = 0; i < n; ++i) p = p * Natural(10);
  return p;
}

// 5 x 10^-(k+1) = 1 / (2 x 10^k), as the nearest double.
Binary half_unit(int k) {
  const Natural denominator = Natural(2) * ten_to(k);
  // 2^s / denominator with s large enough for 55 quotient bits.
  const int s = denominator.bit_length() + 55;
  Natural quotient;
  Natural remainder;
  divide(power_of_two(s), denominator, quotient, remainder);
  return rounded(Binary{quotient, -s}, 53, !remainder.is_zero());
}

struct Table {
  std::string file;    // from the top of the source tree
  std::string anchor;  // how its first line starts, in the file and here
  std::vector<std::string> lines;
};

Table double_powers_table() {
  Table t{"src/streams/powers_of_ten.cpp",
          "constexpr double kDoublePowersOfTen[",
          {"constexpr double kDoublePowersOfTen[kLargestDoublePower + 1] = {"}};
  constexpr int kLargest = 308;
  std::string line;
  for (int n = 0; n <= kLargest; ++n) {
    line += (n % 4 == 0 ? "    " : " ") + hexfloat(double_power(n), true);
    if (n < kLargest) line += ",";
    if (n % 4 == 3 || n == kLargest) {
      t.lines.push_back(line);
      line.clear();
    }
  }
  t.lines.emplace_back("};");
  return t;
}

Table extended_powers_table() {
  Table t{"src/streams/powers_of_ten.cpp",
          "constexpr PowerBits kExtendedPowersOfTen[",
          {"constexpr PowerBits kExtendedPowersOfTen[kLargestExtendedPower + 1] = {"}};
  constexpr int kLargest = 44;
  std::string line;
  for (int n = 0; n <= kLargest; ++n) {
    const Binary p = extended_power(n);
    char entry[48];
    std::snprintf(entry, sizeof entry, "{%d, 0x%016llXull},", p.exponent(),
                  static_cast<unsigned long long>(significand_bits(p, 64)));
    line += "    " + std::string(entry);
    if (n % 2 == 1 || n == kLargest) {
      t.lines.push_back(line);
      line.clear();
    }
  }
  t.lines.emplace_back("};");
  return t;
}

Table half_unit_table() {
  Table t{"src/streams/format_real.cpp", "constexpr double kHalfUnit[", {"constexpr double kHalfUnit[kHalfUnits] = {"}};
  constexpr int kCount = 21;
  constexpr std::size_t kColumn = 22;  // the widest entry with its comma
  std::string line;
  for (int k = 0; k < kCount; ++k) {
    std::string entry = hexfloat(half_unit(k), false) + ",";
    const bool last_on_line = k % 4 == 3 || k == kCount - 1;
    if (!last_on_line) entry.resize(kColumn, ' ');
    line += (k % 4 == 0 ? "    " : " ") + entry;
    if (last_on_line) {
      t.lines.push_back(line);
      line.clear();
    }
  }
  t.lines.emplace_back("};");
  return t;
}

Table prescale_divisor_line() {
  // 10^2466 to 53 bits; from_parts takes the exponent of the leading bit and
  // a 64-bit significand, the 53 bits shifted up by 11.
  const Binary d = rounded(Binary{ten_to(2466), 0}, 53);
  char line[160];
  std::snprintf(line, sizeof line,
                "Extended prescale_divisor() { return Extended::from_parts(false, %d, 0x%llxull << 11); }",
                d.exponent(), static_cast<unsigned long long>(significand_bits(d, 53)));
  return {"src/streams/decimal_to_binary.cpp", "Extended prescale_divisor()", {line}};
}

std::vector<Table> all_tables() {
  return {double_powers_table(), extended_powers_table(), half_unit_table(), prescale_divisor_line()};
}

std::vector<std::string> read_lines(const std::string& path, bool& ok) {
  std::vector<std::string> lines;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ok = f != nullptr;
  if (f == nullptr) return lines;
  std::string line;
  for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += static_cast<char>(c);
    }
  }
  if (!line.empty()) lines.push_back(line);
  std::fclose(f);
  return lines;
}

// The table's text against the file's: from the line that starts with its
// anchor, line by line. True when all match; otherwise says where they part.
bool matches_source(const Table& table, const std::string& root) {
  const std::string path = root + "/" + table.file;
  bool ok = false;
  const std::vector<std::string> source = read_lines(path, ok);
  if (!ok) {
    std::printf("%s: cannot be read\n", path.c_str());
    return false;
  }
  std::size_t start = 0;
  while (start < source.size() && source[start].rfind(table.anchor, 0) != 0) ++start;
  if (start == source.size()) {
    std::printf("%s: no line starts with \"%s\"\n", table.file.c_str(), table.anchor.c_str());
    return false;
  }
  for (std::size_t i = 0; i < table.lines.size(); ++i) {
    const std::string found = start + i < source.size() ? source[start + i] : "(end of file)";
    if (found != table.lines[i]) {
      std::printf("%s:%zu differs from the printed table\n  source:  %s\n  printed: %s\n", table.file.c_str(),
                  start + i + 1, found.c_str(), table.lines[i].c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<Table> tables = all_tables();
  if (argc == 3 && std::strcmp(argv[1], "--compare") == 0) {
    int differing = 0;
    for (const Table& t : tables) {
      if (!matches_source(t, argv[2])) ++differing;
    }
    std::printf("%zu of %zu tables as printed\n", tables.size() - static_cast<std::size_t>(differing), tables.size());
    return differing == 0 ? 0 : 1;
  }
  if (argc != 1) {
    std::fprintf(stderr, "usage: print_tables [--compare SOURCE-ROOT]\n");
    return 2;
  }
  for (const Table& t : tables) {
    std::printf("// %s\n", t.file.c_str());
    for (const std::string& line : t.lines) std::printf("%s\n", line.c_str());
  }
  return 0;
}
