// read_real on arbitrary bytes.
//
// The bytes are standard input, delivered by a fake device in blocks of
// varying size with interrupted calls mixed in, once as from a file or pipe
// and once as typed at a terminal (cin's device handing over a line at a
// time, a carriage return read as a line end). Up to three reads run on one
// stream, and every run is checked against the independent model of
// input_model.hpp:
//   - what the reads consumed is exactly what the grammar allows (the rest of
//     the stream, drained afterwards, equals the model's rest);
//   - success stores a finite value, the one the text stands for; failure
//     leaves the target's bits alone, whatever they were (NaN patterns too);
//   - the failed state and its end-of-input mark are as the model says;
//   - a read on a failed stream consumes nothing, reads nothing from the
//     device, flushes nothing and leaves its target alone;
//   - a read on a good stream flushes the tied stream first;
//   - a read that does not end in the report leaves no error condition
//     raised (a later fold or flag test would take it for its own);
//   - the error report comes only for a number of 4933 or more significant
//     digits, always for 4934 or more, and then names Overflow.
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "fpu/conditions.hpp"
#include "fpu/extended.hpp"
#include "fpu/fp_environment.hpp"
#include "fuzz/fake_device.hpp"
#include "fuzz/fuzz_check.hpp"
#include "fuzz/input_model.hpp"
#include "fuzz/report_catcher.hpp"
#include "streams/read_real.hpp"
#include "streams/streams.hpp"

namespace {

using namespace tempconv;
using namespace tempconv::fuzz;

constexpr int kReads = 3;

// Bit patterns a target may hold before a read: quiet and signalling NaNs,
// infinities and random bits, none of which a read may leave behind unless it
// failed.
std::uint32_t initial_bits(Schedule& schedule) {
  static constexpr std::uint32_t kPatterns[] = {0x7FC01234u, 0x7F800001u, 0xFF800000u, 0x80000000u};
  const std::uint64_t r = schedule.next();
  if (r % 2 == 0) return kPatterns[(r >> 8) % std::size(kPatterns)];
  return static_cast<std::uint32_t>(r >> 32);
}

// The model's view of `reads` reads in a row; after a failure every read is a
// no-op that leaves the position where it was.
struct ModelStep {
  bool performed;  // false: the stream was already failed
  ModelRead read;
};

std::vector<ModelStep> model_steps(const std::string& text) {
  std::vector<ModelStep> steps;
  std::size_t position = 0;
  bool failed = false;
  for (int i = 0; i < kReads; ++i) {
    if (failed) {
      ModelRead none;
      none.next = position;
      steps.push_back({false, none});
      continue;
    }
    const ModelRead r = model_read(text, position);
    steps.push_back({true, r});
    position = r.next;
    failed = !r.success;
  }
  return steps;
}

void run_reads(const std::uint8_t* data, std::size_t size, const std::string& text, const std::vector<ModelStep>& steps,
               int reads, std::uint64_t seed, bool typed) {
  reset_input(data, size, seed, (seed & 1) != 0);
  reset_output(seed, false, false, SIZE_MAX);
  streams::OutputDevice tie_device(1, fake_calls());
  streams::OutStream tie(tie_device, nullptr, false);
  streams::InStream in(0, fake_calls(), &tie);
  in.device().set_splits_lines(typed);
  Schedule schedule(seed ^ 0x5555);
  fpu::Extended::clear();

  std::size_t position = 0;
  for (int i = 0; i < reads; ++i) {
    const ModelStep& step = steps[static_cast<std::size_t>(i)];
    const bool failed_before = in.failed();
    const bool end_before = in.failed_at_end();
    tie << "?";
    const std::size_t pending_before = tie_device.pending();
    const int calls_before = fake_input().read_calls;
    const std::uint32_t before = initial_bits(schedule);
    float target = std::bit_cast<float>(before);

    FUZZ_CHECK(failed_before == !step.performed, "read %d: stream failed %d, model %d", i, failed_before,
               !step.performed);
    const bool reported = run_guarded([&] { streams::read_real(in, target); });
    // Taken before the checks below, whose own arithmetic (strtold of a
    // huge text) raises conditions of its own.
    const unsigned raised = fpu::Extended::raised();
    const std::uint32_t after = std::bit_cast<std::uint32_t>(target);

    if (reported) {
      const ReportRecord& record = last_report();
      FUZZ_CHECK(step.performed && digit_overflow(step.read) != DigitOverflow::never,
                 "read %d: error report for %zu significant digits", i, step.read.significant_digits());
      FUZZ_CHECK(fpu::reported_condition(record.occurred) == fpu::kOverflow, "read %d: conditions 0x%x", i,
                 record.occurred);
      FUZZ_CHECK(record.first_line == "Floating point error: Overflow.\r\n", "read %d: report '%s'", i,
                 record.first_line.c_str());
      return;  // the process would end here
    }
    if (!step.performed) {
      FUZZ_CHECK(in.failed() && in.failed_at_end() == end_before, "read %d on a failed stream changed its state", i);
      FUZZ_CHECK(fake_input().read_calls == calls_before, "read %d on a failed stream read the device", i);
      FUZZ_CHECK(tie_device.pending() == pending_before, "read %d on a failed stream flushed the tie", i);
      FUZZ_CHECK(after == before, "read %d on a failed stream wrote the target: %08x -> %08x", i, before, after);
      continue;
    }

    FUZZ_CHECK((raised & fpu::kErrorConditions) == 0, "read %d left conditions 0x%x raised", i, raised);
    FUZZ_CHECK(digit_overflow(step.read) != DigitOverflow::certain, "read %d: no report for %zu significant digits", i,
               step.read.significant_digits());
    FUZZ_CHECK(tie_device.pending() == 0 && fake_output().written.size() == static_cast<std::size_t>(i) + 1,
               "read %d did not flush the tied stream first", i);
    FUZZ_CHECK(in.failed() == !step.read.success, "read %d: failed %d, model success %d", i, in.failed(),
               step.read.success);
    if (step.read.success) {
      const ExpectedValue expected = expected_value(step.read);
      FUZZ_CHECK(matches(target, expected), "read %d stored %a (%08x), expected %a%s", i, static_cast<double>(target),
                 after, static_cast<double>(expected.value), expected.exact ? " exactly" : " within one step");
    } else {
      FUZZ_CHECK(in.failed_at_end() == step.read.end_mark, "read %d: end mark %d, model %d", i, in.failed_at_end(),
                 step.read.end_mark);
      FUZZ_CHECK(after == before, "failed read %d wrote the target: %08x -> %08x", i, before, after);
    }
    position = step.read.next;
    // The program's conditions held no error condition (checked above) and
    // nothing reads the others; drop the ones the checks raised.
    fpu::Extended::clear();
  }

  std::string rest;
  for (int c = in.peek(); c != streams::kEnd; c = in.peek()) {
    rest.push_back(static_cast<char>(c));
    in.advance();
  }
  FUZZ_CHECK(rest == text.substr(position), "after %d reads: %zu bytes left, the model leaves %zu", reads, rest.size(),
             text.size() - position);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fpu::establish_settings();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint64_t seed = seed_of(data, size);
  for (const bool typed : {false, true}) {
    const std::string text = prepare_text(data, size, typed);
    const std::vector<ModelStep> steps = model_steps(text);
    for (int reads = 1; reads <= kReads; ++reads)
      run_reads(data, size, text, steps, reads, seed + static_cast<unsigned>(reads), typed);
  }
  return 0;
}
