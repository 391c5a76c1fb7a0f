// The built program, run through pipes and files as in redirected use: the
// bytes on standard output, exactly, and the exit status.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/dialogue_texts.hpp"
#include "support/pipe.hpp"
#include "support/platform.hpp"
#include "support/run_program.hpp"

namespace {

using tempconv::testing::ChildOptions;
using tempconv::testing::ChildProcess;
using tempconv::testing::Handle;
using tempconv::testing::kPrompts;
using tempconv::testing::Pipe;
using tempconv::testing::run_child;
using tempconv::testing::run_program;

struct Dialogue {
  const char* input;
  const char* result;  // written after the two prompts
  int status;
};

TEST(EndToEnd, RedirectedDialogues) {
  const Dialogue dialogues[] = {
      {"37\n1\n", "Faranheit=98.599998", 0},
      {"100\n1\n", "Faranheit=212", 0},
      {"100\n2\n", "Celsius=37.777779", 0},
      {"-40\n2\n", "Celsius=-40", 0},
      {"32\n2\n", "Celsius=0", 0},
      {"-88\n1\n", "Faranheit=-126.400002", 0},
      {"-459.67\n2\n", "Celsius=-273.149994", 0},
      {"0\n2\n", "Celsius=-17.777779", 0},
      {"-0\n2\n", "Celsius=-17.777779", 0},
      {"1e-40\n1\n", "Faranheit=32", 0},
      {"3.78091496e37\n1\n", "Faranheit=6.805647e+37", 0},
      {"-3.78091496e37\n2\n", "Celsius=-2.100508e+37", 0},
      {"100 1\n", "Faranheit=212", 0},            // both numbers on one line
      {"37\r\n1\r\n", "Faranheit=98.599998", 0},  // CR LF line ends
      {"\n\n  37\n\n\t1", "Faranheit=98.599998", 0},
      {"37\n1", "Faranheit=98.599998", 0},  // no line end after the choice
      {"37\n1.0000001\n", "", 0},           // read as 0x3F800001: no choice
      {"37\n1e38\n", "", 0},                // a huge choice compares, raising no error
      {"abc\n1\n", "", 1},                  // the first read fails; the second does nothing
      {"37\nabc\n", "", 1},
      {"", "", 1},
      {"   \n", "", 1},
      {"37", "", 1},
      {"\x1a"
       "37\n1\n",
       "", 1},
      {"37\n1\x1a\n2\n", "Faranheit=98.599998", 0},
      {"\xff\xfe\x01\x7f", "", 1},
      // From a pipe a carriage return is no line end: it is dropped, as
      // text mode always drops it, whatever a terminal would make of it.
      {"12\r34\n2\n", "Celsius=667.777771", 0},
      {"37\r1\rx", "", 1},
  };
  for (const Dialogue& d : dialogues) {
    SCOPED_TRACE(::testing::PrintToString(std::string(d.input)));
    const auto outcome = run_program(d.input);
    EXPECT_EQ(outcome.out, kPrompts + d.result);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.status, d.status);
  }
}

TEST(EndToEnd, ChoicesAreReadAsSinglePrecisionAndComparedExactly) {
  const struct {
    const char* choice;
    const char* result;
  } choices[] = {
      {"1", "Faranheit=98.599998"},
      {"1.0", "Faranheit=98.599998"},
      {"+1", "Faranheit=98.599998"},
      {"1e0", "Faranheit=98.599998"},
      {"10e-1", "Faranheit=98.599998"},
      {"1.00000001", "Faranheit=98.599998"},
      {"2", "Celsius=2.777778"},
      {"2.0", "Celsius=2.777778"},
      {"0.2e1", "Celsius=2.777778"},
      {"1.99999999", "Celsius=2.777778"},
      {"0", ""},
      {"3", ""},
      {"1.5", ""},
      {"-1", ""},
      {"-0", ""},
      {"1.0000001", ""},
  };
  for (const auto& c : choices) {
    const auto outcome = run_program(std::string("37\n") + c.choice + "\n");
    EXPECT_EQ(outcome.out, kPrompts + c.result) << c.choice;
    EXPECT_EQ(outcome.status, 0) << c.choice;
  }
}

// Numbers at the ends of the reading rules, through the whole program. A
// temperature too large for a double is the largest float (the overflow of
// nine times it ends the run), never zero; a temperature of thousands of
// digits with an exponent near -2,400 is pre-scaled back into range.
TEST(EndToEnd, TemperaturesBeyondTheDoubleRangeAndPreScaledOnes) {
  using tempconv::testing::kOverflowReport;
  const struct {
    const char* name;
    std::string input;
    std::string out;
    std::string err;
    int status;
  } cases[] = {
      {"2e308: too large", "2e308 1", kPrompts, kOverflowReport, 3},
      {"123e307: too large", "123e307 1", kPrompts, kOverflowReport, 3},
      {"37 x 10^2398 x 10^-2398", "37" + std::string(2398, '0') + "e-2398 1", kPrompts + "Faranheit=98.599998", "", 0},
      // 10^2160 x 10^-2158: 308 after the pre-scaling, the window's top.
      {"100 at the window's top", "1" + std::string(2160, '0') + "e-2158 1", kPrompts + "Faranheit=212", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto outcome = run_program(c.input);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(outcome.status, c.status);
  }
}

TEST(EndToEnd, OutputToAFileHoldsExactlyTheDialogue) {
  const std::string path = tempconv::testing::temp_path("out");
  ChildOptions options;
  options.handles[0] = Handle::fed("37\n1\n");
  options.handles[1] = Handle::file(path);
  const auto outcome = run_child(options);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(tempconv::testing::read_file(path), kPrompts + "Faranheit=98.599998");
}

TEST(EndToEnd, InputFromAFile) {
  const std::string path = tempconv::testing::temp_path("in");
  std::ofstream(path, std::ios::binary) << "212 2";
  ChildOptions options;
  options.handles[0] = Handle::file(path);
  const auto outcome = run_child(options);
  EXPECT_EQ(outcome.out, kPrompts + "Celsius=100");
  EXPECT_EQ(outcome.status, 0);
}

// A child with its handles 0 and 1 on pipes we drive step by step.
class Conversation {
 public:
  Conversation() : child_(options(to_child_, from_child_)) {
    to_child_.close_read();
    from_child_.close_write();
  }

  void say(const std::string& text) {
    ASSERT_EQ(tempconv::testing::write_to(to_child_.write_end, text.data(), text.size()),
              static_cast<long>(text.size()));
  }
  void hang_up() { to_child_.close_write(); }

  // What arrives within `ms` milliseconds of quiet.
  std::string hear(int ms) {
    std::string heard;
    for (;;) {
      if (!tempconv::testing::readable_within(from_child_.read_end, ms)) return heard;
      char buffer[256];
      const long n = tempconv::testing::read_from(from_child_.read_end, buffer, sizeof buffer);
      if (n <= 0) return heard;
      heard.append(buffer, static_cast<std::size_t>(n));
    }
  }

  int wait_status() { return child_.finish().status; }

 private:
  static ChildOptions options(const Pipe& to_child, const Pipe& from_child) {
    ChildOptions o;
    o.handles = {Handle::descriptor(to_child.read_end), Handle::descriptor(from_child.write_end), Handle::inherited()};
    return o;
  }

  Pipe to_child_;
  Pipe from_child_;
  ChildProcess child_;
};

TEST(EndToEnd, EachPromptReachesAPipeBeforeItsReadAndTheResultOnlyAtTheEnd) {
  Conversation conversation;
  EXPECT_EQ(conversation.hear(500), "Enter the temperature=") << "before any input is written";
  conversation.say("37\n");
  EXPECT_EQ(conversation.hear(500), "Choose a value 1 or 2=");
  conversation.say("1\n");
  // The program now waits for its key; the result is still in the buffer.
  EXPECT_EQ(conversation.hear(300), "");
  conversation.say("k");
  EXPECT_EQ(conversation.hear(2000), "Faranheit=98.599998");
  EXPECT_EQ(conversation.wait_status(), 0);
}

TEST(EndToEnd, TheKeyWaitEndsAtTheEndOfInput) {
  Conversation conversation;
  conversation.say("100 2");
  EXPECT_EQ(conversation.hear(500), kPrompts);
  conversation.hang_up();
  EXPECT_EQ(conversation.hear(2000), "Celsius=37.777779");
  EXPECT_EQ(conversation.wait_status(), 0);
}

}  // namespace
