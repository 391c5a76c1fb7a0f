// Number writing and reading against the C and C++ libraries, on the same
// values and the same texts:
//
//   format_real          vs snprintf("%.6f"), std::to_chars(fixed, 6) and
//                        std::to_chars (shortest)
//   read_real (the scanner and the conversion on a text in memory, and the
//   whole read through an InStream over stand-in system calls)
//                        vs strtof and std::from_chars
//
// Each routine runs in passes over a set of 4096 values or texts: realistic
// temperatures (what the dialogue writes and what a user types) and values
// of every magnitude.
//
//   bench_numbers [--rounds=N]   the times per call and their ratios, from
//       N rounds (default 101) of interleaved passes (report_timings).
//       Then how far each routine's results agree with the C library's on
//       the sample sets.
//   bench_numbers --instructions   one pass of each routine between
//       callgrind's client requests, each dumped under its own name:
//       run under valgrind by bench/count_numbers.sh, which prints the
//       instructions per call (exact from run to run).
//   bench_numbers --benchmark_...  Google Benchmark's table of the passes.
//
// With --check[=N] it instead compares format_real with the literal
// reference implementation on every N-th float bit pattern (default 97) plus
// every pattern of a few whole binades, at precisions 0 and 1..10; --check=1
// compares all 2^32 patterns (--from=0x40000000 --to=0x80000000: a part of
// them). --threads=K spreads the patterns over K threads (default: every
// core), --precisions=6,0,1 takes only those.
//
// With --check-reading[=N] it reads the shortest and the nine-digit text of
// every N-th float pattern (default 97; 1 for all) of both signs and
// compares the result with strtof's (exit status 1 if any differs),
// printing a digest of all results that another build's run can be
// compared with (check_reading).
#include <benchmark/benchmark.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
// Without valgrind's header (package valgrind) the requests do nothing, as
// they do outside valgrind.
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_DUMP_STATS_AT(label) static_cast<void>(label)
#endif

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/conversion.hpp"
#include "fpu/extended.hpp"
#include "fpu/fp_environment.hpp"
#include "reference/format_real_reference.hpp"
#include "streams/format_real.hpp"
#include "streams/number_tables.hpp"
#include "streams/read_real.hpp"
#include "streams/streams.hpp"

namespace {

using tempconv::streams::format_real;

// A power of two, so that the index wraps with a mask.
constexpr std::size_t kSetSize = 4096;

// What the dialogue writes: F and C for temperatures typed with up to two
// decimals between absolute zero and 1500 degrees.
std::vector<float> realistic_results() {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> hundredths(-45967, 150000);
  std::vector<float> values;
  while (values.size() < kSetSize) {
    const float T = static_cast<float>(hundredths(random)) / 100.0f;
    values.push_back(tempconv::app::fahrenheit_of(tempconv::app::nine_times(T)));
    values.push_back(tempconv::app::celsius_of(tempconv::app::minus_thirty_two(T)));
  }
  return values;
}

// Normal floats of either sign, the binary exponent uniform over its range.
std::vector<float> all_magnitudes() {
  std::mt19937 random(11);
  std::uniform_int_distribution<std::uint32_t> exponent(1, 254);
  std::uniform_int_distribution<std::uint32_t> fraction(0, 0x7FFFFF);
  std::vector<float> values;
  while (values.size() < kSetSize) {
    const auto sign = static_cast<std::uint32_t>(random()) & 0x80000000u;
    values.push_back(std::bit_cast<float>(sign | (exponent(random) << 23) | fraction(random)));
  }
  return values;
}

// What a user types: "37", "98.6", "-459.67", "1500".
std::vector<std::string> realistic_texts() {
  std::mt19937 random(13);
  std::uniform_int_distribution<int> hundredths(-45967, 150000);
  std::uniform_int_distribution<int> decimals(0, 2);
  std::vector<std::string> texts;
  while (texts.size() < kSetSize) {
    const int d = decimals(random);
    const int step = d == 0 ? 100 : d == 1 ? 10 : 1;
    const double value = static_cast<double>(hundredths(random) / step * step) / 100.0;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.*f", d, value);
    texts.emplace_back(buffer);
  }
  return texts;
}

// Nine significant digits of floats of every magnitude: "1.23456789e+08".
std::vector<std::string> magnitude_texts() {
  std::vector<std::string> texts;
  for (float v : all_magnitudes()) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.8e", static_cast<double>(v));
    texts.emplace_back(buffer);
  }
  return texts;
}

// The shortest text that reads back as the float, of random bit patterns
// below infinity (subnormals included): "1.3415085e+25", "-4e-45". Only for
// the agreement with strtof.
std::vector<std::string> shortest_texts() {
  std::mt19937 random(17);
  std::vector<std::string> texts;
  while (texts.size() < kSetSize) {
    const auto bits = static_cast<std::uint32_t>(random());
    if ((bits & 0x7F800000u) == 0x7F800000u) continue;
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, std::bit_cast<float>(bits));
    texts.emplace_back(buffer, r.ptr);
  }
  return texts;
}

constexpr const char* kSetNames[] = {"realistic", "all magnitudes"};

const std::vector<float>& value_set(int which) {
  static const std::vector<float> realistic = realistic_results();
  static const std::vector<float> magnitudes = all_magnitudes();
  return which == 0 ? realistic : magnitudes;
}

const std::vector<std::string>& text_set(int which) {
  static const std::vector<std::string> realistic = realistic_texts();
  static const std::vector<std::string> magnitudes = magnitude_texts();
  return which == 0 ? realistic : magnitudes;
}

// ---- the routines, one pass over a set each --------------------------------
//
// Each pass calls its routine once per element and returns a sum of what it
// made, which the caller keeps, so that no call can be left out.

std::uint64_t pass_format_real(int set) {
  std::uint64_t sum = 0;
  for (const float v : value_set(set)) {
    const auto text = format_real(v, 0);
    benchmark::DoNotOptimize(text);
    sum += text.length;
  }
  return sum;
}

std::uint64_t pass_snprintf_f6(int set) {
  std::uint64_t sum = 0;
  char buffer[64];
  for (const float v : value_set(set)) {
    const int n = std::snprintf(buffer, sizeof buffer, "%.6f", static_cast<double>(v));
    benchmark::DoNotOptimize(buffer);
    sum += static_cast<std::uint64_t>(n);
  }
  return sum;
}

std::uint64_t pass_to_chars_fixed6(int set) {
  std::uint64_t sum = 0;
  char buffer[64];
  for (const float v : value_set(set)) {
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 6);
    benchmark::DoNotOptimize(buffer);
    sum += static_cast<std::uint64_t>(r.ptr - buffer);
  }
  return sum;
}

std::uint64_t pass_to_chars_shortest(int set) {
  std::uint64_t sum = 0;
  char buffer[64];
  for (const float v : value_set(set)) {
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    benchmark::DoNotOptimize(buffer);
    sum += static_cast<std::uint64_t>(r.ptr - buffer);
  }
  return sum;
}

// The scanner fed from a text in memory, then the conversion: read_real
// without the stream around it.
tempconv::streams::Stored scan_and_convert(std::string_view text) {
  tempconv::streams::NumberScanner scanner;
  std::size_t at = 0;
  for (;;) {
    const int c = at < text.size() ? static_cast<unsigned char>(text[at]) : tempconv::streams::kEnd;
    switch (scanner.feed(c)) {
      case tempconv::streams::NumberScanner::Step::take: ++at; continue;
      case tempconv::streams::NumberScanner::Step::done: return tempconv::streams::convert_number(scanner.number());
      default: return {0.0f, false};
    }
  }
}

std::uint64_t pass_read_real_scan(int set) {
  std::uint64_t sum = 0;
  for (const std::string& t : text_set(set)) {
    const float v = scan_and_convert(t).value;
    benchmark::DoNotOptimize(v);
    sum += std::bit_cast<std::uint32_t>(v);
  }
  return sum;
}

// Standard input as a stand-in: the texts one per line, over and over.
struct EndlessInput {
  static inline std::string text;
  static inline std::size_t at = 0;
  static ssize_t read(int, void* buffer, std::size_t count) {
    const std::size_t n = std::min(count, text.size() - at);
    std::memcpy(buffer, text.data() + at, n);
    at = at + n == text.size() ? 0 : at + n;
    return static_cast<ssize_t>(n);
  }
  static ssize_t write(int, const void*, std::size_t count) { return static_cast<ssize_t>(count); }
};

constexpr tempconv::sys::Calls kEndlessCalls{EndlessInput::read, EndlessInput::write, ::poll};

// Each set's texts through one stream of their own, one read per text.
std::uint64_t pass_read_real_stream(int set) {
  static std::string lines[2];
  static tempconv::streams::InStream* streams[2] = {};
  if (streams[set] == nullptr) {
    for (const auto& t : text_set(set)) lines[set] += t + "\n";
    streams[set] = new tempconv::streams::InStream(0, kEndlessCalls, nullptr);
  }
  EndlessInput::text = lines[set];
  EndlessInput::at = 0;
  tempconv::streams::InStream& in = *streams[set];
  std::uint64_t sum = 0;
  float target = 0.0f;
  for (std::size_t i = 0; i < kSetSize; ++i) {
    tempconv::streams::read_real(in, target);
    benchmark::DoNotOptimize(target);
    sum += std::bit_cast<std::uint32_t>(target);
  }
  if (in.failed()) {
    std::fprintf(stderr, "the stand-in input ended\n");
    std::exit(1);
  }
  return sum;
}

std::uint64_t pass_strtof(int set) {
  std::uint64_t sum = 0;
  for (const std::string& t : text_set(set)) {
    const float v = std::strtof(t.c_str(), nullptr);
    benchmark::DoNotOptimize(v);
    sum += std::bit_cast<std::uint32_t>(v);
  }
  return sum;
}

std::uint64_t pass_from_chars(int set) {
  std::uint64_t sum = 0;
  for (const std::string& t : text_set(set)) {
    float v = 0.0f;
    std::from_chars(t.data(), t.data() + t.size(), v);
    benchmark::DoNotOptimize(v);
    sum += std::bit_cast<std::uint32_t>(v);
  }
  return sum;
}

// The extended steps of format_real alone, as it takes them on these sets
// (normal values, precision 6): the value widened and scaled by its power
// of ten, the low correction, the half-unit added and the carry test, and
// the bits of m read out for the digits; no digit, no character. What
// format_real takes beyond this pass is its integer work.
std::uint64_t pass_format_real_steps(int set) {
  using tempconv::fpu::Extended;
  namespace streams = tempconv::streams;
  std::uint64_t sum = 0;
  for (const float value : value_set(set)) {
    const std::uint32_t magnitude = std::bit_cast<std::uint32_t>(value) & 0x7FFFFFFFu;
    int e = 2466 * (static_cast<int>(magnitude >> 23) - 127) / 8192;
    const Extended v = Extended::widen(std::bit_cast<float>(magnitude));
    Extended m = v;
    if (e != 0) {
      const int n = e > 0 ? e : -e;
      const Extended power =
          n <= 22 ? Extended::widen(streams::double_power_of_ten(n)) : streams::extended_power_of_ten(n);
      m = e > 0 ? v / power : v * power;
    }
    if (m < Extended::from_uint(1)) {
      m = m * Extended::from_uint(10);
      e -= 1;
    }
    const int k = e >= -4 && e <= 6 ? e + 6 : 6;
    if (k >= 0) {
      m = m + Extended::widen(streams::half_unit(k));
      if (m >= Extended::from_uint(10)) {
        m = m / Extended::from_uint(10);
        e += 1;
      }
    }
    sum += m.significand() + static_cast<std::uint64_t>(m.exponent() + e);
  }
  return sum;
}

// The scanned numbers of a text set, for the pass below.
const std::vector<tempconv::streams::DecimalNumber>& scanned_numbers(int set) {
  static std::vector<tempconv::streams::DecimalNumber> numbers[2];
  if (numbers[set].empty()) {
    for (const std::string& t : text_set(set)) {
      tempconv::streams::NumberScanner scanner;
      std::size_t at = 0;
      while (scanner.feed(at < t.size() ? static_cast<unsigned char>(t[at]) : tempconv::streams::kEnd) ==
             tempconv::streams::NumberScanner::Step::take) {
        ++at;
      }
      numbers[set].push_back(scanner.number());
    }
  }
  return numbers[set];
}

// The extended steps of reading alone: the read of the conditions that the
// first digit makes, then the conversion of the scanned number (its power
// of ten, the division or multiplication, the range tests, the store to
// single precision); no character is looked at.
std::uint64_t pass_read_real_steps(int set) {
  std::uint64_t sum = 0;
  for (const tempconv::streams::DecimalNumber& number : scanned_numbers(set)) {
    const unsigned raised = tempconv::fpu::Extended::raised();
    const float v = tempconv::streams::convert_number(number).value;
    benchmark::DoNotOptimize(v);
    sum += std::bit_cast<std::uint32_t>(v) + raised;
  }
  return sum;
}

struct Routine {
  const char* name;
  std::uint64_t (*pass)(int set);
};

enum RoutineIndex : std::size_t {
  kFormatReal,
  kSnprintfF6,
  kToCharsFixed6,
  kToCharsShortest,
  kReadRealScan,
  kReadRealStream,
  kStrtof,
  kFromChars,
  kFormatRealSteps,
  kReadRealSteps,
  kRoutines
};

constexpr Routine kRoutineTable[kRoutines] = {
    {"format_real", pass_format_real},
    {"snprintf(\"%.6f\")", pass_snprintf_f6},
    {"to_chars(fixed, 6)", pass_to_chars_fixed6},
    {"to_chars(shortest)", pass_to_chars_shortest},
    {"read_real scan", pass_read_real_scan},
    {"read_real stream", pass_read_real_stream},
    {"strtof", pass_strtof},
    {"from_chars", pass_from_chars},
    {"format_real x87 steps", pass_format_real_steps},
    {"read_real x87 steps", pass_read_real_steps},
};

// The ratios that are reported: routine over peer.
struct RatioPair {
  RoutineIndex routine;
  RoutineIndex peer;
};
constexpr RatioPair kRatioPairs[] = {
    {kFormatReal, kToCharsFixed6},      {kFormatReal, kToCharsShortest}, {kFormatReal, kSnprintfF6},
    {kReadRealScan, kFromChars},        {kReadRealScan, kStrtof},        {kReadRealStream, kStrtof},
    {kFormatRealSteps, kToCharsFixed6}, {kReadRealSteps, kFromChars},
};

// The routines that run under the program's floating-point settings.
bool is_ours(std::size_t routine) {
  return routine == kFormatReal || routine == kReadRealScan || routine == kReadRealStream ||
         routine == kFormatRealSteps || routine == kReadRealSteps;
}

// The program's routines run under its floating-point settings, the
// libraries' under the ones they were built for; each pass puts its own in.
std::uint64_t run_pass(std::size_t routine, int set) {
  const bool ours = is_ours(routine);
  if (ours) tempconv::fpu::establish_settings();
  const std::uint64_t sum = kRoutineTable[routine].pass(set);
  if (ours) tempconv::fpu::restore_settings();
  return sum;
}

// ---- timing: interleaved rounds ---------------------------------------------

double quantile_of(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  const double at = q * static_cast<double>(v.size() - 1);
  const auto below = static_cast<std::size_t>(at);
  const std::size_t above = std::min(below + 1, v.size() - 1);
  return v[below] + (v[above] - v[below]) * (at - static_cast<double>(below));
}

// Each round times one pass of every routine in turn, three times over,
// starting at another routine each round, so that load from other jobs
// falls on a routine and its peers alike and no routine always follows the
// same one. (Passes of one routine back to back would let the branch
// predictor learn the set's order, which flatters some routines more than
// others.) A routine's figure is the 10th percentile of its passes: the
// time it takes when little else disturbs it, which repeats from run to run
// far better than a mean or a fastest pass.
void report_timings(int rounds) {
  constexpr int kPassesPerRound = 3;
  constexpr double kPercentile = 0.1;
  // ns[set][routine]: every pass, and per round the fastest of the round.
  std::vector<double> ns[2][kRoutines];
  std::vector<double> round_fastest[2][kRoutines];
  std::uint64_t keep = 0;
  for (int set = 0; set < 2; ++set) {
    for (std::size_t r = 0; r < kRoutines; ++r) keep += run_pass(r, set);  // warm up
  }
  for (int round = 0; round < rounds; ++round) {
    for (int set = 0; set < 2; ++set) {
      double fastest[kRoutines];
      std::fill(fastest, fastest + kRoutines, 1e300);
      for (int pass = 0; pass < kPassesPerRound; ++pass) {
        for (std::size_t i = 0; i < kRoutines; ++i) {
          const std::size_t r = (i + static_cast<std::size_t>(round)) % kRoutines;
          const auto start = std::chrono::steady_clock::now();
          keep += run_pass(r, set);
          const auto stop = std::chrono::steady_clock::now();
          const double t = std::chrono::duration<double, std::nano>(stop - start).count() / kSetSize;
          ns[set][r].push_back(t);
          fastest[r] = std::min(fastest[r], t);
        }
      }
      for (std::size_t r = 0; r < kRoutines; ++r) round_fastest[set][r].push_back(fastest[r]);
    }
  }
  benchmark::DoNotOptimize(keep);

  std::printf("time per call, 10th percentile of %d passes of %zu calls (%d rounds, %d passes each):\n",
              rounds * kPassesPerRound, kSetSize, rounds, kPassesPerRound);
  for (int set = 0; set < 2; ++set) {
    for (std::size_t r = 0; r < kRoutines; ++r) {
      std::printf("  %-24s %-15s %8.1f ns\n", kRoutineTable[r].name, kSetNames[set],
                  quantile_of(ns[set][r], kPercentile));
    }
  }
  std::printf("\nratios of time per call: of the 10th percentiles, and the quartiles of the ratio in each round\n");
  for (int set = 0; set < 2; ++set) {
    for (const RatioPair& pair : kRatioPairs) {
      std::vector<double> ratios;
      for (int round = 0; round < rounds; ++round) {
        const auto at = static_cast<std::size_t>(round);
        ratios.push_back(round_fastest[set][pair.routine][at] / round_fastest[set][pair.peer][at]);
      }
      char what[64];
      std::snprintf(what, sizeof what, "%s / %s", kRoutineTable[pair.routine].name, kRoutineTable[pair.peer].name);
      std::printf("  %-44s %-15s %6.3f  (rounds %.3f-%.3f)\n", what, kSetNames[set],
                  quantile_of(ns[set][pair.routine], kPercentile) / quantile_of(ns[set][pair.peer], kPercentile),
                  quantile_of(ratios, 0.25), quantile_of(ratios, 0.75));
    }
  }
}

// ---- instructions: one pass of each routine for callgrind -------------------

// Under callgrind started with --collect-atstart=no, each pass is the only
// thing collected, and its counts are dumped under "routine/set"; outside
// valgrind the requests do nothing. The warm-up pass before each collected
// one builds the set and resolves the library's symbols.
void count_instructions() {
  std::uint64_t keep = 0;
  for (int set = 0; set < 2; ++set) {
    for (std::size_t r = 0; r < kRoutines; ++r) {
      keep += run_pass(r, set);
      const bool ours = is_ours(r);
      if (ours) tempconv::fpu::establish_settings();
      CALLGRIND_TOGGLE_COLLECT;
      keep += kRoutineTable[r].pass(set);
      CALLGRIND_TOGGLE_COLLECT;
      if (ours) tempconv::fpu::restore_settings();
      char label[64];
      std::snprintf(label, sizeof label, "%s/%s/%zu", kRoutineTable[r].name, kSetNames[set], kSetSize);
      CALLGRIND_DUMP_STATS_AT(label);
    }
  }
  benchmark::DoNotOptimize(keep);
}

// ---- agreement with the C library -------------------------------------------

// The exact decimal value of a float (glibc prints it exactly).
std::string exact_decimal(float v, const char* form) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, form, 120, static_cast<double>(v));
  return buffer;
}

// snprintf's text in format_real's form: "%.6f" or "%.6e" by format_real's
// choice of notation, trailing zeros and point removed, the exponent's
// digits as format_real writes them (two at least).
std::string library_text(float v, bool plain) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, plain ? "%.6f" : "%.6e", static_cast<double>(v));
  std::string text = buffer;
  const std::size_t e = text.find('e');
  std::string mantissa = text.substr(0, e);
  const std::string exponent = e == std::string::npos ? "" : text.substr(e);
  if (mantissa.find('.') != std::string::npos) {
    while (mantissa.back() == '0') mantissa.pop_back();
    if (mantissa.back() == '.') mantissa.pop_back();
  }
  text = mantissa + exponent;
  if (text == "-0") text = "0";
  return text;
}

// Whether the sixth decimal of v (of its mantissa in exponent notation) is
// followed by exactly a half: an exact tie of correct rounding.
bool exact_tie(float v, bool plain) {
  const std::string exact = exact_decimal(v, plain ? "%.*f" : "%.*e");
  const std::size_t point = exact.find('.');
  const std::size_t end = plain ? exact.size() : exact.find('e');
  std::string rest = exact.substr(point + 7, end - point - 7);
  while (!rest.empty() && rest.back() == '0') rest.pop_back();
  return rest == "5";
}

// Whether `ours` is the mantissa rounded at the seventh decimal and then cut
// to six (where the decimal exponent estimate is one short).
bool seventh_decimal_cut(float v, const std::string& ours) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.7e", static_cast<double>(v));
  std::string text = buffer;
  const std::size_t e = text.find('e');
  std::string mantissa = text.substr(0, e - 1);  // the seventh decimal dropped
  while (mantissa.back() == '0') mantissa.pop_back();
  if (mantissa.back() == '.') mantissa.pop_back();
  return mantissa + text.substr(e) == ours;
}

void report_agreement() {
  tempconv::fpu::establish_settings();
  std::printf("\nagreement with the C library on the sample sets:\n");
  for (int set = 0; set < 2; ++set) {
    std::size_t same = 0;
    std::size_t ties = 0;
    std::size_t cuts = 0;
    std::size_t other = 0;
    std::string example;
    for (const float v : value_set(set)) {
      const std::string ours(format_real(v, 0).view());
      const bool plain = ours.find('e') == std::string::npos;
      const std::string theirs = library_text(v, plain);
      if (ours == theirs) {
        ++same;
        continue;
      }
      if (example.empty()) example = ours + " where snprintf gives " + theirs;
      if (exact_tie(v, plain)) {
        ++ties;
      } else if (!plain && seventh_decimal_cut(v, ours)) {
        ++cuts;
      } else {
        ++other;
        std::printf("    UNEXPLAINED %a: \"%s\", snprintf \"%s\"\n", static_cast<double>(v), ours.c_str(),
                    theirs.c_str());
      }
    }
    std::printf(
        "  format_real = snprintf in the same notation, %-15s %zu of %zu; differ: %zu exact ties, %zu "
        "rounded at the 7th decimal and cut, %zu other%s%s\n",
        kSetNames[set], same, kSetSize, ties, cuts, other, example.empty() ? "" : "; e.g. ", example.c_str());
  }
  const std::vector<std::string> shortest = shortest_texts();
  const std::vector<std::string>* sets[] = {&text_set(0), &text_set(1), &shortest};
  const char* names[] = {"realistic", "nine digits", "shortest"};
  for (int set = 0; set < 3; ++set) {
    std::size_t same = 0;
    for (const std::string& t : *sets[set]) {
      // Each read starts as the program's does, with no condition raised
      // (strtof raises them in the flags that read_real tests).
      tempconv::fpu::Extended::clear();
      const float ours = scan_and_convert(t).value;
      const float theirs = std::strtof(t.c_str(), nullptr);
      if (std::bit_cast<std::uint32_t>(ours) == std::bit_cast<std::uint32_t>(theirs)) {
        ++same;
      } else {
        std::printf("    DIFFERENT \"%s\": 0x%08X, strtof 0x%08X\n", t.c_str(), std::bit_cast<std::uint32_t>(ours),
                    std::bit_cast<std::uint32_t>(theirs));
      }
    }
    std::printf("  read_real = strtof, bit for bit, %-11s texts: %zu of %zu\n", names[set], same, sets[set]->size());
  }
  // Texts where the reading rules differ from strtof on purpose.
  static const char* const kByDesign[] = {"9.087750911712646484", "1e39", "-1e39", "3.4028235e38", "1e-306", "1e-307"};
  for (const char* t : kByDesign) {
    tempconv::fpu::Extended::clear();
    const tempconv::streams::Stored ours = scan_and_convert(t);
    errno = 0;
    const float theirs = std::strtof(t, nullptr);
    const bool range = errno == ERANGE;
    std::printf("  by design: %-22s read_real 0x%08X%s, strtof 0x%08X%s\n", t, std::bit_cast<std::uint32_t>(ours.value),
                ours.range_error ? " (range error)" : "", std::bit_cast<std::uint32_t>(theirs),
                range ? " (ERANGE)" : "");
  }
  tempconv::fpu::restore_settings();
}

// ---- Google Benchmark's table ----------------------------------------------

void BM_pass(benchmark::State& state) {
  const auto routine = static_cast<std::size_t>(state.range(0));
  const int set = static_cast<int>(state.range(1));
  for (auto _ : state) benchmark::DoNotOptimize(run_pass(routine, set));
  state.counters["per_call"] = benchmark::Counter(static_cast<double>(state.iterations()) * kSetSize,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void register_passes() {
  for (int set = 0; set < 2; ++set) {
    for (std::size_t r = 0; r < kRoutines; ++r) {
      const std::string name = std::string(kRoutineTable[r].name) + "/" + kSetNames[set];
      benchmark::RegisterBenchmark(name.c_str(), BM_pass)->Args({static_cast<long>(r), set});
    }
  }
}

// ---- the long comparison with the reference ---------------------------------

struct CheckOptions {
  std::uint32_t stride = 97;
  std::vector<int> precisions;  // empty: 0 to kMaxPrecision
  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  // With stride 1, only the patterns from..to - 1 (a long run in parts).
  std::uint64_t from = 0;
  std::uint64_t to = std::uint64_t{1} << 32;
};

// One piece of the pattern space: the patterns begin, begin + step, ...
// below end, each also with the sign bit set when `both_signs`.
struct Piece {
  std::uint64_t begin;
  std::uint64_t end;
  std::uint32_t step;
  bool both_signs;
};

constexpr std::uint64_t kPatternsPerPiece = 1u << 16;

void add_pieces(std::vector<Piece>& pieces, std::uint64_t begin, std::uint64_t end, std::uint32_t step,
                bool both_signs) {
  const std::uint64_t span = kPatternsPerPiece * step;
  for (std::uint64_t at = begin; at < end; at += span)
    pieces.push_back({at, std::min(end, at + span), step, both_signs});
}

// Stride 1: all 2^32 patterns, infinities and NaNs included. A larger
// stride: every stride-th pattern below infinity, of both signs, zero and
// subnormals included, and every pattern of a few whole binades: around 1
// (the temperatures' neighbourhood), around the notation bounds 1e-4 and
// 2^24, and the top one.
std::vector<Piece> pattern_pieces(const CheckOptions& options) {
  const std::uint32_t stride = options.stride;
  std::vector<Piece> pieces;
  if (stride <= 1) {
    add_pieces(pieces, options.from, options.to, 1, false);
    return pieces;
  }
  add_pieces(pieces, 0, 0x7F800000u, stride, true);
  for (std::uint64_t biased : {113u, 127u, 133u, 150u, 151u, 254u}) {
    add_pieces(pieces, biased << 23, (biased + 1) << 23, 1, false);
  }
  return pieces;
}

// "6,0,1" into its precisions; false unless each lies in 0..kMaxPrecision.
bool parse_precisions(const char* text, std::vector<int>& precisions) {
  for (const char* at = text;;) {
    char* end = nullptr;
    const long p = std::strtol(at, &end, 10);
    if (end == at || p < 0 || p > tempconv::streams::kMaxPrecision) return false;
    precisions.push_back(static_cast<int>(p));
    if (*end == '\0') return true;
    if (*end != ',') return false;
    at = end + 1;
  }
}

class ReferenceCheck {
 public:
  explicit ReferenceCheck(const CheckOptions& options)
      : options_(options), pieces_(pattern_pieces(options)), done_(pieces_.size(), false) {
    if (options_.precisions.empty()) {
      for (int p = 0; p <= tempconv::streams::kMaxPrecision; ++p) options_.precisions.push_back(p);
    }
  }

  int run() {
    started_ = std::chrono::steady_clock::now();
    // The workers start from this thread's settings and put them in again,
    // as the program does at its start.
    tempconv::fpu::establish_settings();
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < options_.threads; ++t) workers.emplace_back([this] { work(); });
    for (std::thread& worker : workers) worker.join();
    tempconv::fpu::restore_settings();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    std::printf(
        "%llu texts compared with the reference, %llu different (%zu precisions, stride %u, %u threads, %.1f s)\n",
        static_cast<unsigned long long>(compared_), static_cast<unsigned long long>(mismatches_),
        options_.precisions.size(), options_.stride, options_.threads, seconds);
    return mismatches_ == 0 && !stopped_ ? 0 : 1;
  }

 private:
  void work() {
    tempconv::fpu::establish_settings();
    std::uint64_t compared = 0;
    for (std::size_t i; !stopped_ && (i = next_piece_++) < pieces_.size();) {
      const Piece& piece = pieces_[i];
      for (std::uint64_t bits = piece.begin; bits < piece.end; bits += piece.step) {
        compared += compare(static_cast<std::uint32_t>(bits));
        if (piece.both_signs) compared += compare(static_cast<std::uint32_t>(bits) | 0x80000000u);
      }
      report_progress(i);
    }
    compared_ += compared;
  }

  std::uint64_t compare(std::uint32_t bits) {
    const float v = std::bit_cast<float>(bits);
    for (const int precision : options_.precisions) {
      const auto fast = format_real(v, precision);
      const auto slow = tempconv::reference::reference_format_real(v, precision);
      if (fast.view() != slow.view()) mismatch(bits, precision, fast.view(), slow.view());
    }
    return options_.precisions.size();
  }

  void mismatch(std::uint32_t bits, int precision, std::string_view fast, std::string_view slow) {
    const std::lock_guard<std::mutex> hold(print_lock_);
    std::printf("MISMATCH %a (0x%08X) precision %d: \"%.*s\", reference \"%.*s\"\n",
                static_cast<double>(std::bit_cast<float>(bits)), bits, precision, static_cast<int>(fast.size()),
                fast.data(), static_cast<int>(slow.size()), slow.data());
    if (++mismatches_ > 20) stopped_ = true;
  }

  // For a long run (stride 1 over 2^28 patterns or more), a line on
  // standard error at every 256th of the pieces: every pattern below the one
  // named is compared, so a run stopped there can go on with --from.
  void report_progress(std::size_t piece) {
    constexpr std::size_t kLongRun = 4096;
    const std::lock_guard<std::mutex> hold(print_lock_);
    done_[piece] = true;
    const std::size_t before = complete_;
    while (complete_ < pieces_.size() && done_[complete_]) ++complete_;
    const std::size_t step = std::max<std::size_t>(1, pieces_.size() / 256);
    if (pieces_.size() < kLongRun || complete_ / step == before / step) return;
    const std::uint64_t below = complete_ < pieces_.size() ? pieces_[complete_].begin : pieces_.back().end;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    std::fprintf(stderr, "%zu of %zu pieces: every pattern below 0x%09llX compared (%.0f s)\n", complete_,
                 pieces_.size(), static_cast<unsigned long long>(below), seconds);
  }

  CheckOptions options_;
  std::vector<Piece> pieces_;
  std::atomic<std::size_t> next_piece_{0};
  std::vector<bool> done_;  // under print_lock_
  std::size_t complete_ = 0;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  std::atomic<std::uint64_t> compared_{0};
  std::atomic<std::uint64_t> mismatches_{0};
  std::atomic<bool> stopped_{false};
  std::mutex print_lock_;
};

// ---- reading every N-th float's texts --------------------------------------

// For every stride-th bit pattern below infinity, of both signs, two texts:
// the shortest that reads back as the float and the nine significant digits
// of "%.8e" (from to_chars, which gives the same digits). Each is read by
// the scanner and the conversion and by strtof; the differences are counted
// and the bits of every result go into one digest, which two builds of the
// routines can compare.
int check_reading(std::uint32_t stride, unsigned threads) {
  constexpr std::uint64_t kBelowInfinity = 0x7F800000u;
  std::atomic<std::uint64_t> next{0};
  std::atomic<std::uint64_t> read{0};
  std::atomic<std::uint64_t> different{0};
  std::atomic<std::uint64_t> digest{0};
  std::mutex print_lock;
  const auto started = std::chrono::steady_clock::now();
  tempconv::fpu::establish_settings();
  const auto work = [&] {
    tempconv::fpu::establish_settings();
    constexpr std::uint64_t kPiece = 1u << 16;
    std::uint64_t count = 0;
    std::uint64_t mixed = 0;
    for (std::uint64_t piece; (piece = next++) * kPiece * stride < kBelowInfinity;) {
      const std::uint64_t end = std::min(kBelowInfinity, (piece + 1) * kPiece * stride);
      for (std::uint64_t bits = piece * kPiece * stride; bits < end; bits += stride) {
        for (const std::uint32_t sign : {0u, 0x80000000u}) {
          const float v = std::bit_cast<float>(static_cast<std::uint32_t>(bits) | sign);
          char texts[2][48];
          const auto shortest = std::to_chars(texts[0], texts[0] + 47, v);
          *shortest.ptr = '\0';
          const auto nine = std::to_chars(texts[1], texts[1] + 47, v, std::chars_format::scientific, 8);
          *nine.ptr = '\0';
          for (const char* text : texts) {
            tempconv::fpu::Extended::clear();
            const auto ours = std::bit_cast<std::uint32_t>(scan_and_convert(text).value);
            const auto theirs = std::bit_cast<std::uint32_t>(std::strtof(text, nullptr));
            // An order-free digest: the sum of a mix of each text's place and result.
            std::uint64_t h =
                (bits | std::uint64_t{sign} << 1 | std::uint64_t{text == texts[1]} << 40) * 0x9E3779B97F4A7C15u;
            h ^= ours * 0xC2B2AE3D27D4EB4Full;
            mixed += h ^ (h >> 29);
            ++count;
            if (ours != theirs) {
              const std::lock_guard<std::mutex> hold(print_lock);
              if (++different <= 20) std::printf("  \"%s\": 0x%08X, strtof 0x%08X\n", text, ours, theirs);
            }
          }
        }
      }
    }
    read += count;
    digest += mixed;
  };
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) workers.emplace_back(work);
  for (std::thread& worker : workers) worker.join();
  tempconv::fpu::restore_settings();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("%llu texts read, %llu not strtof's bits, digest %016llx (stride %u, %u threads, %.1f s)\n",
              static_cast<unsigned long long>(read.load()), static_cast<unsigned long long>(different.load()),
              static_cast<unsigned long long>(digest.load()), stride, threads, seconds);
  return different == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  CheckOptions check;
  bool checking = false;
  bool checking_reading = false;
  bool instructions = false;
  bool google_table = false;
  int rounds = 101;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--check") checking = true;
    if (arg.starts_with("--check-reading")) {
      checking_reading = true;
      check.stride = arg.size() > 16 ? static_cast<std::uint32_t>(std::strtoul(argv[i] + 16, nullptr, 10)) : 97;
      continue;
    }
    if (arg.starts_with("--check=")) {
      checking = true;
      check.stride = static_cast<std::uint32_t>(std::strtoul(argv[i] + 8, nullptr, 10));
    }
    if (arg.starts_with("--from=")) check.from = std::strtoull(argv[i] + 7, nullptr, 0);
    if (arg.starts_with("--to=")) check.to = std::min<std::uint64_t>(check.to, std::strtoull(argv[i] + 5, nullptr, 0));
    if (arg.starts_with("--threads="))
      check.threads = static_cast<unsigned>(std::max(1ul, std::strtoul(argv[i] + 10, nullptr, 10)));
    if (arg.starts_with("--precisions=") && !parse_precisions(argv[i] + 13, check.precisions)) {
      std::fprintf(stderr, "--precisions takes a list such as 6,0,1 of precisions from 0 to %d\n",
                   tempconv::streams::kMaxPrecision);
      return 2;
    }
    if (arg == "--instructions") instructions = true;
    if (arg.starts_with("--rounds=")) rounds = std::max(1, std::atoi(argv[i] + 9));
    if (arg.starts_with("--benchmark_")) google_table = true;
  }
  if (checking_reading) return check_reading(std::max(1u, check.stride), check.threads);
  if (checking) return ReferenceCheck(check).run();
  if (instructions) {
    count_instructions();
    return 0;
  }
  if (google_table) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    register_passes();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
  }
  report_timings(rounds);
  report_agreement();
  return 0;
}
