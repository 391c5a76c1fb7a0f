/*
 * Serves reads from a caller's byte array and collects writes in a string, each direction with its
 * own process-wide state. A reset installs the data or limits, the faults and a seed. The
 * functions in fake_calls() then draw from that state's schedule, so the same seed and sequence of
 * calls repeat the same deliveries.
 */
#include "fuzz/fake_device.hpp"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tempconv::fuzz {

std::uint64_t Schedule::next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint64_t seed_of(const std::uint8_t* data, std::size_t size) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (std::size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 0x100000001B3ull;
  return h;
}

namespace {

FakeInput input_state;
FakeOutput output_state;

// Block sizes a device can deliver: single bytes, odd small counts, a full
// 512-byte block, or whatever is asked for.
std::size_t block_size(Schedule& schedule, std::size_t asked) {
  static constexpr std::size_t kSizes[] = {1, 2, 3, 7, 61, 200, 511, 512};
  // Nine outcomes: 0 to 7 index the table, 8 passes the request through. Asked for 100, index 5
  // (200) still gives 100.
  const std::uint64_t pick = schedule.next() % (std::size(kSizes) + 1);
  return pick == std::size(kSizes) ? asked : std::min(asked, kSizes[pick]);
}

ssize_t fake_read(int, void* buffer, std::size_t count) {
  FakeInput& in = input_state;
  ++in.read_calls;
  // Position stays put, so a retry gets the same bytes.
  if (in.interrupt && in.schedule.one_in(4)) {
    errno = EINTR;
    return -1;
  }
  // Position never passes size, so the subtraction cannot wrap; at the end n is 0, read()'s end of
  // input.
  const std::size_t n = std::min(block_size(in.schedule, count), in.size - in.position);
  if (n > 0) std::memcpy(buffer, in.data + in.position, n);
  in.position += n;
  return static_cast<ssize_t>(n);
}

ssize_t fake_write(int, const void* buffer, std::size_t count) {
  FakeOutput& out = output_state;
  ++out.write_calls;
  // Also keeps the subtraction from fail_after below from wrapping.
  if (out.written.size() >= out.fail_after) {
    errno = ENOSPC;
    return -1;
  }
  if (out.interrupt && out.schedule.one_in(4)) {
    errno = EINTR;
    return -1;
  }
  std::size_t n = count;
  // A count of 10 gives 1 to 9; count > 1 keeps the divisor above zero.
  if (out.short_writes && count > 1 && out.schedule.one_in(2)) n = 1 + out.schedule.next() % (count - 1);
  // With fail_after 5 and 3 bytes written, a write of 10 takes 2 and the next fails.
  n = std::min(n, out.fail_after - out.written.size());
  out.written.append(static_cast<const char*>(buffer), n);
  return static_cast<ssize_t>(n);
}

}  // namespace

FakeInput& fake_input() { return input_state; }
FakeOutput& fake_output() { return output_state; }

// The bytes are borrowed, so they must outlive the reads.
void reset_input(const std::uint8_t* data, std::size_t size, std::uint64_t seed, bool interrupt) {
  input_state = FakeInput{};
  input_state.data = data;
  input_state.size = size;
  input_state.interrupt = interrupt;
  input_state.schedule = Schedule(seed);
}

// Fields are reset singly; a new one needs its own line here.
void reset_output(std::uint64_t seed, bool interrupt, bool short_writes, std::size_t fail_after) {
  output_state.written.clear();
  output_state.write_calls = 0;
  output_state.interrupt = interrupt;
  output_state.short_writes = short_writes;
  output_state.fail_after = fail_after;
  output_state.schedule = Schedule(seed);
}

const sys::Calls& fake_calls() {
  // The fake calls never report EAGAIN, so the wait in poll() is never
  // asked for; the real one stands there rather than no function at all.
  static constexpr sys::Calls calls{fake_read, fake_write, ::poll};
  return calls;
}

}  // namespace tempconv::fuzz
