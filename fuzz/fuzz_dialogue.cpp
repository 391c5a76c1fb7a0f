// The whole dialogue on an arbitrary standard input, run in process.
//
// Why in process: running the built program once per input (fork and exec)
// manages a few hundred inputs a second and gives libFuzzer no coverage to
// steer by. Here the program's own app::converse runs over streams of the
// program's own classes (the same tie and buffering as cin and cout), made
// anew for each input over the fake devices of fake_device.hpp; the error
// report is caught where the process would end (report_catcher.hpp). The
// clear and the key wait around it in app::main, the process start and end
// and the real terminal are left to the end-to-end tests; the stand-in
// console of fake_console.cpp only shows that converse never reaches them.
//
// What each run must give, with P1 = "Enter the temperature=" and
// P2 = "Choose a value 1 or 2=":
//   - the numbers are those read_real takes from the same bytes (fuzzed on
//     its own); a failed read leaves 0;
//   - a report while reading the temperature: P1 alone on standard output;
//     while reading the choice: P1 P2;
//   - nine times the temperature beyond the single range (9|T| at or above
//     2^128 - 2^103, the midpoint that rounds up): the report, with P2 shown
//     only if its read flushed it (cin still good) or cout is unit-buffered;
//   - otherwise P1 P2 and, for a choice of exactly 1 or 2, "Faranheit=" or
//     "Celsius=" and a text that has the output shape and lies within its
//     last unit plus the single roundings of the exact 9T/5+32 or (T-32)5/9;
//   - the console is neither cleared nor asked for a key;
//   - short and interrupted writes change nothing; a device that fills up
//     after k bytes leaves exactly the first k expected bytes and changes
//     nothing else (cout's failure does not reach cin).
#include <cmath>
#include <cstdint>
#include <string>

#include "app/dialogue.hpp"
#include "fpu/conditions.hpp"
#include "fpu/extended.hpp"
#include "fpu/fp_environment.hpp"
#include "fuzz/fake_console.hpp"
#include "fuzz/fake_device.hpp"
#include "fuzz/fuzz_check.hpp"
#include "fuzz/real_text.hpp"
#include "fuzz/report_catcher.hpp"
#include "streams/read_real.hpp"
#include "streams/streams.hpp"

namespace {

using namespace tempconv;
using namespace tempconv::fuzz;

constexpr std::string_view kFirstPrompt = "Enter the temperature=";
constexpr std::string_view kSecondPrompt = "Choose a value 1 or 2=";
constexpr std::string_view kReport = "Floating point error: Overflow.\r\n";

struct Numbers {
  int reported_in_read = 0;  // 1 or 2 when a read ended in the report
  bool first_read_failed = false;
  float T = 0.0f;
  float a = 0.0f;
};

Numbers read_numbers(const std::uint8_t* data, std::size_t size, bool typed) {
  reset_input(data, size, 0, false);
  streams::InStream in(STDIN_FILENO, fake_calls(), nullptr);
  in.device().set_splits_lines(typed);
  Numbers n;
  fpu::Extended::clear();
  if (run_guarded([&] { streams::read_real(in, n.T); })) {
    n.reported_in_read = 1;
    return n;
  }
  n.first_read_failed = in.failed();
  if (run_guarded([&] { streams::read_real(in, n.a); })) n.reported_in_read = 2;
  return n;
}

// 9T rounds beyond the largest single value from the midpoint
// 2^128 - 2^103 up (the tie goes to the even 2^128).
bool nine_times_overflows(float T) { return 9.0L * std::fabs(static_cast<long double>(T)) >= 0x1.ffffffp127L; }

void check_result(const std::string& result, const Numbers& n) {
  const bool fahrenheit = n.a == 1.0f;
  const std::string_view label = fahrenheit ? "Faranheit=" : "Celsius=";
  FUZZ_CHECK(result.compare(0, label.size(), label) == 0, "result '%s' for choice %a", result.c_str(),
             static_cast<double>(n.a));
  const std::string_view text = std::string_view(result).substr(label.size());
  const RealTextShape shape = parse_real_text(text, 6);
  FUZZ_CHECK(shape.well_formed && !(shape.negative && shape.shows_zero) && text.size() <= 16,
             "result '%s' is malformed", result.c_str());

  const long double T = n.T;
  const long double exact = fahrenheit ? 9.0L * T / 5.0L + 32.0L : (T - 32.0L) * 5.0L / 9.0L;
  // Each single rounding on the way (b or c, then F or C) is off by at most
  // 2^-24 of its value; the text by at most one unit of its last decimal.
  const long double through = fahrenheit ? std::fabs(9.0L * T / 5.0L) : std::fabs(T - 32.0L);
  const long double rounding = std::ldexp(through + std::fabs(exact) + 32.0L, -23);
  const long double unit = power_of_ten(shape.exponent_form ? shape.exponent - 6 : -6);
  const long double error = std::fabs(text_value(text) - exact);
  FUZZ_CHECK(error <= unit + rounding, "T = %a: '%s' is %Lg off %Lg", static_cast<double>(n.T), result.c_str(), error,
             exact);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fpu::establish_settings();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint64_t seed = seed_of(data, size);
  Schedule schedule(seed);
  const bool unit_buffered = schedule.one_in(2);
  const bool fills_up = schedule.one_in(4);
  const std::size_t fail_after = fills_up ? schedule.next() % 80 : SIZE_MAX;
  const std::uint64_t input_seed = schedule.next();
  const bool input_interrupted = schedule.one_in(2);
  // Standard input as typed at a terminal (a line at a time, CR a line end)
  // or as a file or pipe.
  const bool typed = schedule.one_in(2);
  const Numbers n = read_numbers(data, size, typed);
  reset_input(data, size, input_seed, input_interrupted);
  reset_output(schedule.next(), schedule.one_in(2), schedule.one_in(2), fail_after);
  console_log() = ConsoleLog{};
  fpu::Extended::clear();

  // The dialogue's streams as the process has them: cin tied to cout, cout
  // unit-buffered or not; at the normal end cout and then its device are
  // flushed, as the process end does.
  streams::OutputDevice stdout_fake(STDOUT_FILENO, fake_calls());
  streams::OutStream out(stdout_fake, nullptr, unit_buffered);
  streams::InStream in(STDIN_FILENO, fake_calls(), &out);
  in.device().set_splits_lines(typed);
  const bool reported = run_guarded([&] { app::converse(in, out); });
  if (!reported) {
    out.flush();
    (void)stdout_fake.flush();
  }

  std::string expected(kFirstPrompt);
  bool report = true;
  if (n.reported_in_read == 2) {
    expected += kSecondPrompt;
  } else if (n.reported_in_read == 0 && nine_times_overflows(n.T)) {
    if (!n.first_read_failed || unit_buffered) expected += kSecondPrompt;
  } else if (n.reported_in_read == 0) {
    report = false;
    expected += kSecondPrompt;
  }

  const std::string& written = fake_output().written;
  const ConsoleLog& console = console_log();
  FUZZ_CHECK(console.clears == 0 && console.keys == 0, "the dialogue cleared the screen %d times, awaited %d keys",
             console.clears, console.keys);
  FUZZ_CHECK(reported == report, "report %d, expected %d (T = %a)", reported, report, static_cast<double>(n.T));
  if (report) FUZZ_CHECK(last_report().first_line == kReport, "report '%s'", last_report().first_line.c_str());

  const bool has_result = !report && (n.a == 1.0f || n.a == 2.0f);
  if (!has_result) {
    const std::string visible = expected.substr(0, std::min(fail_after, expected.size()));
    FUZZ_CHECK(written == visible, "output '%s', expected '%s'", written.c_str(), visible.c_str());
    return 0;
  }
  const std::size_t prompts = expected.size();
  expected += n.a == 1.0f ? "Faranheit=" : "Celsius=";
  FUZZ_CHECK(written.size() <= fail_after, "the device took %zu bytes past its end", written.size() - fail_after);
  if (written.size() == fail_after) {
    // The device filled up on the way: what got there is a prefix.
    const std::size_t common = std::min(written.size(), expected.size());
    FUZZ_CHECK(written.compare(0, common, expected, 0, common) == 0, "output '%s'", written.c_str());
    return 0;
  }
  FUZZ_CHECK(written.compare(0, expected.size(), expected) == 0, "output '%s', expected '%s...'", written.c_str(),
             expected.c_str());
  check_result(written.substr(prompts), n);
  return 0;
}
