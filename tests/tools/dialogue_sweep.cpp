// The dialogue's arithmetic for every single value of T, the software
// extended type against the x87 unit: b = 9T, F = b/5 + 32, c = T - 32 and
// C = 5c/9, each stored result bit for bit and the conditions raised after
// each, spread over the cores.
//
//   dialogue_sweep [stride] [threads]
//
// Defaults: stride 1 (all 2^32 patterns: zeros, subnormals, infinities and
// NaNs included), every core. Prints the counts, the time and the first
// differences; exits 1 on any.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "fpu/fp_environment.hpp"
#include "support/dialogue_differential.hpp"

namespace {

using namespace tempconv::differential;

constexpr std::uint64_t kPatterns = std::uint64_t{1} << 32;
constexpr std::uint64_t kPiece = std::uint64_t{1} << 20;

struct Totals {
  std::atomic<std::uint64_t> compared{0};
  std::atomic<std::uint64_t> different{0};
  std::atomic<std::uint64_t> reported{0};  // values whose run ends in the report
};

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t stride = std::max(1ull, argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1ull);
  const unsigned threads = argc > 2 ? static_cast<unsigned>(std::max(1ul, std::strtoul(argv[2], nullptr, 10)))
                                    : std::max(1u, std::thread::hardware_concurrency());
  const auto started = std::chrono::steady_clock::now();
  Totals totals;
  std::atomic<std::uint64_t> next_piece{0};
  std::mutex print_lock;
  // New threads start with the floating-point settings of this one; each
  // puts them in again, as the program does at its start.
  tempconv::fpu::establish_settings();
  const auto worker = [&] {
    tempconv::fpu::establish_settings();
    std::uint64_t compared = 0;
    std::uint64_t reported = 0;
    for (std::uint64_t piece; (piece = next_piece++) * kPiece < kPatterns;) {
      // The first multiple of the stride in this piece, then every stride-th.
      const std::uint64_t begin = (piece * kPiece + stride - 1) / stride * stride;
      for (std::uint64_t bits = begin; bits < (piece + 1) * kPiece; bits += stride) {
        const DialogueComparison c = compare_dialogue(static_cast<std::uint32_t>(bits));
        ++compared;
        if (c.reported) ++reported;
        if (!c.same) {
          const std::lock_guard<std::mutex> hold(print_lock);
          if (++totals.different <= 20) std::printf("%s\n", c.described.c_str());
        }
      }
    }
    totals.compared += compared;
    totals.reported += reported;
  };
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
  for (auto& t : pool) t.join();
  tempconv::fpu::restore_settings();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf(
      "dialogue_sweep stride %llu: %llu values of T compared, %llu different, "
      "%llu end in the report (%u threads, %.1f s)\n",
      static_cast<unsigned long long>(stride), static_cast<unsigned long long>(totals.compared.load()),
      static_cast<unsigned long long>(totals.different.load()), static_cast<unsigned long long>(totals.reported.load()),
      threads, seconds);
  return totals.different == 0 ? 0 : 1;
}
