// Stand-ins for standard input and output behind the sys::Calls seam, for the
// fuzz targets. A schedule drawn from a seed decides how the bytes are cut
// into blocks and where calls are interrupted (EINTR) or write short, so one
// input is also run under many different deliveries.
//
// They are process-wide because the seam takes plain function pointers; each
// fuzz iteration resets them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "sys/sys_io.hpp"

namespace tempconv::fuzz {

// splitmix64: a small, well-mixed generator for the schedules.
class Schedule {
 public:
  Schedule() = default;
  explicit Schedule(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next();
  // True about once in `n` calls.
  bool one_in(std::uint64_t n) { return next() % n == 0; }

 private:
  std::uint64_t state_ = 0;
};

// FNV-1a over the input: a seed that differs from input to input.
std::uint64_t seed_of(const std::uint8_t* data, std::size_t size);

struct FakeInput {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t position = 0;
  int read_calls = 0;
  bool interrupt = false;  // some calls fail with EINTR before delivering
  Schedule schedule;
};

struct FakeOutput {
  std::string written;
  int write_calls = 0;
  bool interrupt = false;             // some calls fail with EINTR
  bool short_writes = false;          // some calls take only part of what they are given
  std::size_t fail_after = SIZE_MAX;  // once this many bytes are written, calls fail (ENOSPC)
  Schedule schedule;
};

FakeInput& fake_input();
FakeOutput& fake_output();

void reset_input(const std::uint8_t* data, std::size_t size, std::uint64_t seed, bool interrupt);
void reset_output(std::uint64_t seed, bool interrupt, bool short_writes, std::size_t fail_after);

// read() over fake_input() and write() into fake_output(), for any handle.
const sys::Calls& fake_calls();

}  // namespace tempconv::fuzz
