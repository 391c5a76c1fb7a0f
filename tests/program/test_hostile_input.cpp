// Hostile standard input through the built program: inputs far longer than
// any buffer (each must go through in constant memory, its counters
// saturating), numbers at the edge of the extended range, and binary bytes.
// Every run must end as a normal end or the overflow report, never by a
// signal. Peak memory of the giant runs is recorded in docs/robustness.md.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "support/dialogue_texts.hpp"
#include "support/run_program.hpp"

namespace {

using tempconv::testing::ChildOptions;
using tempconv::testing::Handle;
using tempconv::testing::kFirstPrompt;
using tempconv::testing::kOverflowReport;
using tempconv::testing::kPrompts;
using tempconv::testing::Outcome;
using tempconv::testing::run_child;
using tempconv::testing::run_program;
using tempconv::testing::temp_path;

constexpr std::size_t kTenMillion = 10'000'000;
constexpr std::size_t kHundredMegabytes = 100u << 20;

// A standard-input file, written in pieces so that the test itself never
// holds a giant string. Its name in the test's temporary folder goes as soon
// as it is made: the data lives only as long as the open file, so it goes
// when the case ends, and also when the test program is killed (a timeout,
// a run stopped at its first failure), which would leave a named file behind.
// The program reads it through a copy of the descriptor, from the start.
class InputFile {
 public:
  explicit InputFile(const std::string& name) {
    const std::string path = temp_path(name);
    file_ = std::fopen(path.c_str(), "w+b");
    if (file_ == nullptr) throw std::runtime_error("cannot create " + path);
    std::remove(path.c_str());
    ::fcntl(fileno(file_), F_SETFD, FD_CLOEXEC);
  }
  ~InputFile() { std::fclose(file_); }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // `piece` repeated until `bytes` bytes are written (the last copy cut).
  InputFile& repeat(std::string_view piece, std::size_t bytes) {
    std::string block;
    while (block.size() < (1u << 20)) block += piece;
    for (std::size_t left = bytes; left > 0;) {
      const std::size_t n = std::min(left, block.size());
      std::fwrite(block.data(), 1, n, file_);
      left -= n;
    }
    return *this;
  }
  InputFile& add(std::string_view text) { return repeat(text, text.size()); }

  Outcome run() {
    std::fflush(file_);
    std::rewind(file_);
    ChildOptions options;
    options.handles[0] = Handle::descriptor(fileno(file_));
    options.timeout = std::chrono::seconds(120);
    return run_child(options);
  }

 private:
  std::FILE* file_;
};

// A test program killed while it writes a large input leaves no file of it
// behind: a child writes 16 MB into an InputFile in the shared temporary
// folder and kills itself before the case could end.
TEST(HostileInput, AKilledTestLeavesNoLargeInputBehind) {
  const std::filesystem::path folder = std::filesystem::path(temp_path("unused")).parent_path();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InputFile file("killed-while-writing");
    file.repeat("0", 16u << 20);
    std::fflush(nullptr);
    ::kill(::getpid(), SIGKILL);
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  std::string left;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) left += entry.path().string() + " ";
  EXPECT_EQ(left, "") << "left behind in " << folder;
}

struct GiantInput {
  const char* name;
  std::function<void(InputFile&)> write;
  std::string out;
  int status;
};

TEST(HostileInput, GiantInputsGoThroughWithSaturatingCounters) {
  const GiantInput cases[] = {
      {"100 MB of white space of every kind, then the numbers",
       [](InputFile& f) { f.repeat(" \t\n\v\f\r\n", kHundredMegabytes).add("37 1"); }, kPrompts + "Faranheit=98.599998",
       0},
      {"10^7 leading zeros, then 37", [](InputFile& f) { f.repeat("0", kTenMillion).add("37 1"); },
       kPrompts + "Faranheit=98.599998", 0},
      {"a fraction of 10^7 zeros, then 1: zero, far out of range but no trouble",
       [](InputFile& f) { f.add("0.").repeat("0", kTenMillion).add("1 1"); }, kPrompts + "Faranheit=32", 0},
      {"a negative exponent of 10^7 digits", [](InputFile& f) { f.add("37e-").repeat("9", kTenMillion).add(" 2"); },
       kPrompts + "Celsius=-17.777779", 0},
      {"a positive exponent of 10^7 digits, as the choice: the largest single value, no result",
       [](InputFile& f) { f.add("37 1e+").repeat("9", kTenMillion); }, kPrompts, 0},
      {"an exponent of 10^7 zeros: the exponent value never grows",
       [](InputFile& f) { f.add("37e").repeat("0", kTenMillion).add(" 1"); }, kPrompts + "Faranheit=98.599998", 0},
      {"a line of 10^7 bytes after the numbers is left unread",
       [](InputFile& f) { f.add("37 1").repeat(" 2", kTenMillion); }, kPrompts + "Faranheit=98.599998", 0},
      {"10^7 digits of junk where the choice should be", [](InputFile& f) { f.add("37 ").repeat("x1", kTenMillion); },
       kPrompts, 1},
  };
  for (const GiantInput& c : cases) {
    SCOPED_TRACE(c.name);
    InputFile file("giant");
    c.write(file);
    const Outcome outcome = file.run();
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, "");
  }
}

struct DigitCase {
  const char* name;
  std::string input;
  std::string out;
  std::string err;
  int status;
};

std::string digits(char digit, std::size_t count) { return std::string(count, digit); }

// The digit value is the whole number of all digits, the point ignored; it
// overflows only past the largest extended value, about 1.19e4932.
TEST(HostileInput, TheDigitValueOverflowsJustPastTheExtendedRange) {
  const DigitCase cases[] = {
      {"4932 nines as the choice: below the range, no report", "37 " + digits('9', 4932), kPrompts, "", 0},
      {"4933 nines as the choice: the report", "37 " + digits('9', 4933), kPrompts, kOverflowReport, 3},
      {"4933 nines as the temperature: the report before the second prompt", digits('9', 4933) + " 1", kFirstPrompt,
       kOverflowReport, 3},
      {"10^4932 has 4933 digits and is still in range", "37 1" + digits('0', 4932), kPrompts, "", 0},
      {"leading zeros do not count", "37 " + digits('0', 10000) + digits('9', 4932), kPrompts, "", 0},
      {"the point is ignored: 0.999... with 4933 nines", "37 0." + digits('9', 4933), kPrompts, kOverflowReport, 3},
      {"4932 nines after the point: the digit value stays in range", "0." + digits('9', 4932) + " 1",
       kPrompts + "Faranheit=32", "", 0},
  };
  for (const DigitCase& c : cases) {
    SCOPED_TRACE(c.name);
    InputFile file("digits");
    file.add(c.input);
    const Outcome outcome = file.run();
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, c.err);
  }
}

struct BinaryCase {
  const char* name;
  std::string input;
  std::string out;
  int status;
};

std::string every_byte() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

// Bytes outside the number syntax are ordinary characters that end or fail a
// number; 0xFF in particular never stands for the end of the input.
TEST(HostileInput, BinaryBytesEndOrFailNumbersAndNothingElse) {
  using namespace std::string_literals;
  const BinaryCase cases[] = {
      {"0xFF before the temperature",
       "\xff"
       "37 1"s,
       kPrompts, 1},
      {"0xFF ends the temperature, then fails the choice",
       "37\xff"
       "1"s,
       kPrompts, 1},
      {"0xFF after both numbers", "37 1\xff\xff\xff"s, kPrompts + "Faranheit=98.599998", 0},
      {"NUL is no white space",
       "\0"
       "37 1"s,
       kPrompts, 1},
      {"NUL ends a number",
       "37\0"
       "1"s,
       kPrompts, 1},
      {"0xA0 (no-break space in Latin-1) is no white space",
       "\xa0"
       "37 1"s,
       kPrompts, 1},
      {"every byte value in order", every_byte() + every_byte(), kPrompts, 1},
      {"every byte value after the numbers", "100 2 "s + every_byte(), kPrompts + "Celsius=37.777779", 0},
  };
  for (const BinaryCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = run_program(c.input);
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, "");
  }
}

// A megabyte of pseudo-random bytes (a fixed sequence): whatever it holds,
// the run ends normally or with the report, never by a signal.
TEST(HostileInput, RandomBytesEndNormallyOrWithTheReport) {
  InputFile file("random");
  std::string block;
  std::uint32_t state = 4933;
  for (std::size_t i = 0; i < (1u << 20); ++i) {
    state = state * 1664525u + 1013904223u;
    block.push_back(static_cast<char>(state >> 24));
  }
  file.add(block);
  const Outcome outcome = file.run();
  EXPECT_EQ(outcome.signal, 0);
  if (outcome.status == 3) {
    EXPECT_EQ(outcome.err, kOverflowReport);
  } else {
    EXPECT_TRUE(outcome.status == 0 || outcome.status == 1) << outcome.status;
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out.compare(0, kPrompts.size(), kPrompts), 0) << outcome.out;
  }
}

}  // namespace
