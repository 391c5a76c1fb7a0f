// The table printer: every computed table of src/, printed from exact
// integer arithmetic alone (no floating point computes an entry, so the
// host's unit cannot colour the result), as the whole text of one file,
// src/streams/number_tables.cpp:
//
//   kDoublePowersOfTen     10^n held in double, 0 <= n <= 308
//   kExtendedPowersOfTen   10^n held in extended, 0 <= n <= 44
//   kHalfUnit              5 x 10^-(k+1) as the nearest double, 0 <= k <= 20
//   kPrescaleDivisor       10^2466 rounded to 53 bits
//
// The other constant arrays of src/ are lists rather than computed values
// (the signals the console catches, escape sequences, messages).
//
//   print_tables                  the file's text on standard output
//   print_tables --write FILE     the file's text into FILE
//   print_tables --compare FILE   FILE against the text, byte for byte; exit
//                                 status 1 and the first line that differs
//                                 when they differ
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

// The tables' lines, n entries and `per_line` to a line, each entry given by
// `entry`, every line indented by four spaces.
template <class Entry>
std::string table_lines(int n, int per_line, Entry entry) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    text += (i % per_line == 0 ? "    " : " ") + entry(i);
    if (i % per_line == per_line - 1 || i == n - 1) text += "\n";
  }
  return text;
}

std::string power_bits(const Binary& x) {
  char text[48];
  std::snprintf(text, sizeof text, "{%d, 0x%016llXull}", x.exponent(),
                static_cast<unsigned long long>(significand_bits(x, 64)));
  return text;
}

constexpr int kLargestDoublePower = 308;
constexpr int kLargestExtendedPower = 44;
constexpr int kHalfUnits = 21;
constexpr int kPrescaleExponent = 2466;

// The whole of src/streams/number_tables.cpp.
std::string number_tables() {
  std::string text =
      "// Generated by tools/print_tables.cpp from exact integer arithmetic: do not\n"
      "// edit, write it again with print_tables --write src/streams/number_tables.cpp.\n"
      "// What the tables hold, and why these values stay: number_tables.hpp.\n"
      "#include \"streams/number_tables.hpp\"\n"
      "\n"
      "namespace tempconv::streams {\n"
      "\n"
      "// clang-format off\n"
      "\n"
      "// 10^n held in double, 0 <= n <= 308.\n"
      "constexpr double kDoublePowersOfTen[] = {\n";
  text += table_lines(kLargestDoublePower + 1, 4,
                      [](int n) { return hexfloat(double_power(n), true) + (n < kLargestDoublePower ? "," : ""); });
  text +=
      "};\n"
      "\n"
      "// 10^n held in extended, 0 <= n <= 44, as {exponent, significand}.\n"
      "constexpr PowerBits kExtendedPowersOfTen[] = {\n";
  text += table_lines(kLargestExtendedPower + 1, 2, [](int n) { return power_bits(extended_power(n)) + ","; });
  text +=
      "};\n"
      "\n"
      "// H[k] = 5 x 10^-(k+1) as the nearest double, 0 <= k <= 20.\n"
      "constexpr double kHalfUnit[] = {\n";
  text += table_lines(kHalfUnits, 4, [](int k) { return hexfloat(half_unit(k), false) + ","; });
  text +=
      "};\n"
      "\n"
      "// 10^2466 rounded to 53 bits, held in extended.\n"
      "constexpr PowerBits kPrescaleDivisor = " +
      power_bits(rounded(Binary{ten_to(kPrescaleExponent), 0}, 53)) +
      ";\n"
      "\n"
      "// clang-format on\n"
      "\n"
      "}  // namespace tempconv::streams\n";
  return text;
}

bool read_file(const char* path, std::string& text) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  text.clear();
  for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) text += static_cast<char>(c);
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok;
}

bool write_file(const char* path, const std::string& text) {
  std::FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && written;
}

// Line `number` (from 1) of `text`, without its line feed.
std::string line_of(const std::string& text, std::size_t number) {
  std::size_t start = 0;
  for (std::size_t i = 1; i < number && start != std::string::npos; ++i) {
    start = text.find('\n', start);
    if (start != std::string::npos) ++start;
  }
  if (start == std::string::npos || start >= text.size()) return "(end of file)";
  return text.substr(start, text.find('\n', start) - start);
}

// The file against the printed text, byte for byte; where they part, says
// on which line.
bool matches(const char* path, const std::string& printed) {
  std::string found;
  if (!read_file(path, found)) {
    std::printf("%s: cannot be read\n", path);
    return false;
  }
  if (found == printed) {
    std::printf("%s: as printed\n", path);
    return true;
  }
  std::size_t i = 0;
  while (i < found.size() && i < printed.size() && found[i] == printed[i]) ++i;
  std::size_t line = 1;
  for (std::size_t j = 0; j < i; ++j) {
    if (printed[j] == '\n') ++line;
  }
  std::printf("%s differs from the printed tables at line %zu\n  file:    %s\n  printed: %s\n", path, line,
              line_of(found, line).c_str(), line_of(printed, line).c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string text = number_tables();
  if (argc == 1) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
    if (write_file(argv[2], text)) return 0;
    std::fprintf(stderr, "print_tables: %s cannot be written\n", argv[2]);
    return 1;
  }
  if (argc == 3 && std::strcmp(argv[1], "--compare") == 0) return matches(argv[2], text) ? 0 : 1;
  std::fprintf(stderr, "usage: print_tables [--write FILE | --compare FILE]\n");
  return 2;
}
