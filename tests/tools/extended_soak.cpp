// The long differential run: the software extended type against the x87
// unit over many operands, family by family, spread over the cores.
//
//   extended_soak [operands per family] [seed]
//
// Defaults: 4000000 operands per family (64 million in all), seed 1. Each
// family and thread gets its own stream, so a run is repeatable from its seed.
// Prints one line per family and the first mismatches; exits 1 on any.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "fpu/fp_environment.hpp"
#include "support/extended_differential.hpp"

namespace {

using namespace tempconv::differential;

constexpr unsigned kSlicesPerFamily = 8;

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t per_family = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 4'000'000;
  const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;

  struct Job {
    Family family;
    unsigned slice;
    Tally tally;
  };
  std::vector<Job> jobs;
  for (Family f : kFamilies) {
    for (unsigned s = 0; s < kSlicesPerFamily; ++s) jobs.push_back({f, s, {}});
  }

  std::mutex next_lock;
  std::size_t next = 0;
  // New threads start with the floating-point settings of this one.
  tempconv::fpu::establish_settings();
  const auto worker = [&] {
    for (;;) {
      std::size_t i;
      {
        const std::lock_guard<std::mutex> hold(next_lock);
        if (next == jobs.size()) return;
        i = next++;
      }
      Job& job = jobs[i];
      Operands g(seed * 1'000'003 + static_cast<std::uint64_t>(job.family) * 101 + job.slice);
      const std::uint64_t share = per_family / kSlicesPerFamily + (job.slice < per_family % kSlicesPerFamily ? 1 : 0);
      job.tally = compare_family(job.family, share, g);
    }
  };
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
  for (auto& t : pool) t.join();

  std::uint64_t total = 0;
  std::uint64_t mismatched = 0;
  for (Family f : kFamilies) {
    Tally sum;
    for (const Job& job : jobs) {
      if (job.family != f) continue;
      sum.compared += job.tally.compared;
      sum.mismatched += job.tally.mismatched;
      for (unsigned bit = 0; bit < 6; ++bit) sum.raised[bit] += job.tally.raised[bit];
      for (const auto& m : job.tally.first) {
        if (sum.first.size() < 12) sum.first.push_back(m);
      }
    }
    std::printf(
        "%-14s %12llu compared %10llu mismatched   x87 raised IE %llu DE %llu ZE %llu OE %llu UE %llu PE %llu\n",
        family_name(f), static_cast<unsigned long long>(sum.compared), static_cast<unsigned long long>(sum.mismatched),
        static_cast<unsigned long long>(sum.raised[0]), static_cast<unsigned long long>(sum.raised[1]),
        static_cast<unsigned long long>(sum.raised[2]), static_cast<unsigned long long>(sum.raised[3]),
        static_cast<unsigned long long>(sum.raised[4]), static_cast<unsigned long long>(sum.raised[5]));
    for (const auto& m : sum.first) std::printf("  %s\n", m.c_str());
    total += sum.compared;
    mismatched += sum.mismatched;
  }
  std::printf("extended_soak seed %llu: %llu operations compared, %llu mismatched\n",
              static_cast<unsigned long long>(seed), static_cast<unsigned long long>(total),
              static_cast<unsigned long long>(mismatched));
  return mismatched == 0 ? 0 : 1;
}
