// Number writing and reading, timed against the C and C++ libraries on the
// same values and the same texts:
//
//   format_real          vs snprintf("%.6f") and std::to_chars(fixed, 6)
//   read_real (scanner + conversion on a text in memory, and through an
//   InStream over stand-in system calls)
//                        vs strtof and std::from_chars
//
// Two sets each: realistic temperatures (what the dialogue reads and what it
// writes) and values of every magnitude. After the usual table the program
// prints the ratios that matter, all from this one run.
//
// With --check[=N] it instead compares format_real with the literal
// reference implementation on every N-th float bit pattern (default 97) plus
// every pattern of a few whole binades, at precisions 0 and 1..10.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/conversion.hpp"
#include "fpu/fp_environment.hpp"
#include "reference/format_real_reference.hpp"
#include "streams/format_real.hpp"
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

// ---- writing ----------------------------------------------------------------

void BM_format_real(benchmark::State& state) {
  tempconv::fpu::establish_settings();
  const auto& values = value_set(static_cast<int>(state.range(0)));
  std::size_t i = 0;
  for (auto _ : state) {
    const auto text = format_real(values[i++ & (kSetSize - 1)], 0);
    benchmark::DoNotOptimize(text);
  }
  tempconv::fpu::restore_settings();
}

void BM_snprintf_f6(benchmark::State& state) {
  const auto& values = value_set(static_cast<int>(state.range(0)));
  std::size_t i = 0;
  char buffer[64];
  for (auto _ : state) {
    const int n = std::snprintf(buffer, sizeof buffer, "%.6f", static_cast<double>(values[i++ & (kSetSize - 1)]));
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(buffer);
  }
}

void BM_to_chars_fixed6(benchmark::State& state) {
  const auto& values = value_set(static_cast<int>(state.range(0)));
  std::size_t i = 0;
  char buffer[64];
  for (auto _ : state) {
    const auto r =
        std::to_chars(buffer, buffer + sizeof buffer, values[i++ & (kSetSize - 1)], std::chars_format::fixed, 6);
    benchmark::DoNotOptimize(r.ptr);
    benchmark::DoNotOptimize(buffer);
  }
}

// ---- reading ----------------------------------------------------------------

// The scanner fed from a text in memory, then the conversion: read_real
// without the stream around it.
float scan_and_convert(std::string_view text) {
  tempconv::streams::NumberScanner scanner;
  std::size_t at = 0;
  for (;;) {
    const int c = at < text.size() ? static_cast<unsigned char>(text[at]) : tempconv::streams::kEnd;
    switch (scanner.feed(c)) {
      case tempconv::streams::NumberScanner::Step::take: ++at; continue;
      case tempconv::streams::NumberScanner::Step::done:
        return tempconv::streams::convert_number(scanner.number()).value;
      default: return 0.0f;
    }
  }
}

void BM_read_real_scan(benchmark::State& state) {
  tempconv::fpu::establish_settings();
  const auto& texts = text_set(static_cast<int>(state.range(0)));
  std::size_t i = 0;
  for (auto _ : state) {
    const float v = scan_and_convert(texts[i++ & (kSetSize - 1)]);
    benchmark::DoNotOptimize(v);
  }
  tempconv::fpu::restore_settings();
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

void BM_read_real_stream(benchmark::State& state) {
  tempconv::fpu::establish_settings();
  EndlessInput::text.clear();
  EndlessInput::at = 0;
  for (const auto& t : text_set(static_cast<int>(state.range(0)))) EndlessInput::text += t + "\n";
  tempconv::streams::InStream in(0, kEndlessCalls, nullptr);
  float target = 0.0f;
  for (auto _ : state) {
    tempconv::streams::read_real(in, target);
    benchmark::DoNotOptimize(target);
  }
  if (in.failed()) state.SkipWithError("the stand-in input ended");
  tempconv::fpu::restore_settings();
}

void BM_strtof(benchmark::State& state) {
  const auto& texts = text_set(static_cast<int>(state.range(0)));
  std::size_t i = 0;
  for (auto _ : state) {
    const float v = std::strtof(texts[i++ & (kSetSize - 1)].c_str(), nullptr);
    benchmark::DoNotOptimize(v);
  }
}

void BM_from_chars(benchmark::State& state) {
  const auto& texts = text_set(static_cast<int>(state.range(0)));
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string& t = texts[i++ & (kSetSize - 1)];
    float v = 0.0f;
    std::from_chars(t.data(), t.data() + t.size(), v);
    benchmark::DoNotOptimize(v);
  }
}

// Argument 0: realistic temperatures; 1: all magnitudes.
BENCHMARK(BM_format_real)->Arg(0)->Arg(1);
BENCHMARK(BM_snprintf_f6)->Arg(0)->Arg(1);
BENCHMARK(BM_to_chars_fixed6)->Arg(0)->Arg(1);
BENCHMARK(BM_read_real_scan)->Arg(0)->Arg(1);
BENCHMARK(BM_read_real_stream)->Arg(0)->Arg(1);
BENCHMARK(BM_strtof)->Arg(0)->Arg(1);
BENCHMARK(BM_from_chars)->Arg(0)->Arg(1);

// The console table as usual, and for the ratios the time per call of each
// benchmark, the fastest of its repetitions (--benchmark_repetitions=N):
// on a shared machine the fastest run is the one least disturbed.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        const double ns = run.GetAdjustedRealTime();
        const auto [at, added] = nanoseconds_.try_emplace(run.benchmark_name(), ns);
        if (!added && ns < at->second) at->second = ns;
      }
    }
  }

  void PrintRatios() const {
    static const char* const kSets[] = {"realistic", "all magnitudes"};
    std::printf("\nratios of time per call (this run):\n");
    for (int set = 0; set < 2; ++set) {
      const std::string arg = "/" + std::to_string(set);
      ratio("format_real / snprintf(\"%.6f\")", "BM_format_real" + arg, "BM_snprintf_f6" + arg, kSets[set]);
      ratio("format_real / to_chars(fixed, 6)", "BM_format_real" + arg, "BM_to_chars_fixed6" + arg, kSets[set]);
      ratio("read_real scan / strtof", "BM_read_real_scan" + arg, "BM_strtof" + arg, kSets[set]);
      ratio("read_real stream / strtof", "BM_read_real_stream" + arg, "BM_strtof" + arg, kSets[set]);
      ratio("read_real scan / from_chars", "BM_read_real_scan" + arg, "BM_from_chars" + arg, kSets[set]);
    }
  }

 private:
  void ratio(const char* what, const std::string& a, const std::string& b, const char* set) const {
    const auto x = nanoseconds_.find(a);
    const auto y = nanoseconds_.find(b);
    if (x == nanoseconds_.end() || y == nanoseconds_.end()) return;
    std::printf("  %-34s %-15s %6.3f  (%.1f ns / %.1f ns)\n", what, set, x->second / y->second, x->second, y->second);
  }

  std::map<std::string, double> nanoseconds_;
};

// ---- the long comparison with the reference ---------------------------------

bool same_text(std::uint32_t bits, int precision) {
  const float v = std::bit_cast<float>(bits);
  const auto fast = format_real(v, precision);
  const auto slow = tempconv::reference::reference_format_real(v, precision);
  if (fast.view() == slow.view()) return true;
  std::printf("MISMATCH %a (0x%08X) precision %d: \"%.*s\", reference \"%.*s\"\n", static_cast<double>(v), bits,
              precision, static_cast<int>(fast.length), fast.chars, static_cast<int>(slow.length), slow.chars);
  return false;
}

int check_against_reference(std::uint32_t stride) {
  tempconv::fpu::establish_settings();
  unsigned long long compared = 0;
  unsigned long long mismatches = 0;
  auto compare = [&](std::uint32_t bits) {
    for (int precision = 0; precision <= tempconv::streams::kMaxPrecision; ++precision) {
      ++compared;
      if (!same_text(bits, precision) && ++mismatches > 20) std::exit(1);
    }
  };
  // Every stride-th pattern of both signs; zero and subnormals included.
  for (std::uint64_t bits = 0; bits < 0x7F800000u; bits += stride) {
    compare(static_cast<std::uint32_t>(bits));
    compare(static_cast<std::uint32_t>(bits) | 0x80000000u);
  }
  // Whole binades: around 1 (the temperatures' neighbourhood), around the
  // notation bounds 1e-4 and 2^24, and the top one.
  for (std::uint32_t biased : {113u, 127u, 133u, 150u, 151u, 254u}) {
    for (std::uint32_t fraction = 0; fraction < (1u << 23); ++fraction) compare((biased << 23) | fraction);
  }
  tempconv::fpu::restore_settings();
  std::printf("%llu texts compared with the reference, %llu different\n", compared, mismatches);
  return mismatches == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--check") return check_against_reference(97);
    if (arg.starts_with("--check=")) {
      return check_against_reference(static_cast<std::uint32_t>(std::strtoul(argv[i] + 8, nullptr, 10)));
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
