// The Windows program (tempconv.exe of a Windows build) under Wine, in Wine's
// console on a real pseudo-terminal: its console path as a person at a
// terminal meets it, the screen buffer cleared through CONOUT$, the lines
// read by ReadFile on the console, the key wait by ReadConsoleInputW.
//
// Wine draws its console on the terminal in its own way (it redraws the
// cleared buffer as rows erased with ESC [ K, then homes the cursor with
// ESC [ H), so these tests look for the dialogue's texts and for those marks,
// not for exact bytes. Wine cannot show everything a Windows console does:
// it leaves the terminal's signal keys on, so Ctrl-Z stops Wine itself and
// what Ctrl-C does there does not follow the console mode the program sets,
// and it switches the terminal out of line mode only at the program's first
// console read, so keys typed before it are lost; the console's own tests
// (test_console_win32) cover that code.
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <string_view>

#include "support/dialogue_texts.hpp"
#include "support/pty_session.hpp"
#include "support/run_program.hpp"

namespace {

using namespace std::chrono_literals;
using tempconv::testing::describe_mode;
using tempconv::testing::kFirstPrompt;
using tempconv::testing::kSecondPrompt;
using tempconv::testing::PtyEnd;
using tempconv::testing::PtyOptions;
using tempconv::testing::PtySession;
using tempconv::testing::same_mode;
using tempconv::testing::visible;

// The first start of Wine in a fresh prefix takes seconds.
constexpr auto kWineStart = 60s;

PtySession::Body wine_body() {
  return [] {
    ::setenv("WINEPREFIX", TEMPCONV_WINE_PREFIX, 1);
    ::setenv("WINEDEBUG", "-all", 1);
    ::execlp("wine", "wine", TEMPCONV_WINE_PROGRAM, static_cast<char*>(nullptr));
    return 127;
  };
}

// The transcript without the cursor hiding and showing (ESC [ ? 25 l and
// ESC [ ? 25 h) that Wine puts around every write it draws.
std::string without_cursor_toggles(std::string text) {
  for (const std::string toggle : {"\x1b[?25l", "\x1b[?25h"}) {
    for (std::size_t at; (at = text.find(toggle)) != std::string::npos;) text.erase(at, toggle.size());
  }
  return text;
}

std::string shown(const PtySession& session) { return without_cursor_toggles(session.transcript()); }

// The characters that `text` draws, its escape sequences left out: CSI
// (ESC [ to the final byte), OSC (ESC ] to BEL or ESC \) and ESC with one
// byte. Wine's redraws are made of such sequences, and a window title names
// the program (tempconv.exe), so a letter inside them was never drawn.
std::string drawn_characters(std::string_view text) {
  std::string drawn;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] != '\x1b') {
      drawn += text[at++];
      continue;
    }
    const std::string_view rest = text.substr(std::min(at + 2, text.size()));
    std::size_t length = rest.size();
    if (at + 1 < text.size() && text[at + 1] == '[') {
      const std::size_t final_byte =
          rest.find_first_of("@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~");
      if (final_byte != std::string_view::npos) length = final_byte + 1;
    } else if (at + 1 < text.size() && text[at + 1] == ']') {
      const std::size_t bell = rest.find('\a');
      const std::size_t string_end = rest.find("\x1b\\");
      if (bell < string_end) length = bell + 1;
      if (string_end < bell) length = string_end + 2;
    } else {
      length = 0;
    }
    at = std::min(at + 2, text.size()) + length;
  }
  return drawn;
}

// Waits until the terminal shows `text`, Wine's cursor toggles aside.
bool wait_for_text(PtySession& session, const std::string& text, std::chrono::milliseconds timeout = 10s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (shown(session).find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline || !session.running()) return false;
    session.watch(20ms);
  }
  return true;
}

// Types the first line once Wine has taken the terminal out of line mode.
// Before that the terminal itself echoes what is typed and turns Enter into
// a line feed, which Wine's line editing then takes for a character of the
// line, not its end.
bool type_first_line(PtySession& session, const std::string& line) {
  const bool raw = session.wait_for_mode([](const termios& mode) { return (mode.c_lflag & ICANON) == 0; }, kWineStart);
  if (raw) session.send(line);
  return raw;
}

void expect_terminal_given_back(const PtySession& session) {
  EXPECT_TRUE(same_mode(session.mode(), session.initial_mode()))
      << "now:    " << describe_mode(session.mode()) << "\nbefore: " << describe_mode(session.initial_mode());
  EXPECT_EQ(session.pending_input(), 0) << "bytes left for the shell";
}

// What the terminal showed before `text` first appeared.
std::string shown_before(const PtySession& session, const std::string& text) {
  const std::string all = shown(session);
  return all.substr(0, all.find(text));
}

void expect_cleared(const std::string& shown) {
  EXPECT_NE(shown.find("\x1b[K"), std::string::npos) << "no row erased: " << visible(shown);
  EXPECT_NE(shown.find("\x1b[H"), std::string::npos) << "cursor not homed: " << visible(shown);
}

TEST(WineConsole, ClearedThenTheDialogueThenOneKeyWithoutEnterOrEcho) {
  PtySession session(wine_body());
  ASSERT_TRUE(wait_for_text(session, kFirstPrompt, kWineStart)) << visible(shown(session));
  expect_cleared(shown_before(session, kFirstPrompt));
  session.watch(200ms);
  EXPECT_EQ(shown(session).find(kSecondPrompt), std::string::npos) << "the prompt waits for its line";

  ASSERT_TRUE(type_first_line(session, "100\r")) << visible(shown(session));
  ASSERT_TRUE(wait_for_text(session, kSecondPrompt)) << visible(shown(session));
  session.send("1\r");
  ASSERT_TRUE(wait_for_text(session, "Faranheit=212")) << visible(shown(session));
  session.watch(300ms);
  ASSERT_TRUE(session.running()) << "the key wait ended without a key";
  const std::size_t before_key = shown(session).size();
  session.send("x");
  const PtyEnd end = session.finish(20s);
  ASSERT_FALSE(end.timed_out);
  EXPECT_EQ(end.status, 0);
  const std::string after_key = shown(session).substr(before_key);
  EXPECT_EQ(drawn_characters(after_key).find('x'), std::string::npos) << "the key was echoed: " << visible(after_key);
  expect_terminal_given_back(session);
}

struct KeyCase {
  const char* name;
  std::string typed;
};

void PrintTo(const KeyCase& key, std::ostream* out) { *out << key.name; }

class WineConsoleKey : public ::testing::TestWithParam<KeyCase> {};

// Any key ends the wait, a cursor or function key too, with nothing of it
// left for the shell.
TEST_P(WineConsoleKey, EndsTheWaitNormally) {
  PtySession session(wine_body());
  ASSERT_TRUE(wait_for_text(session, kFirstPrompt, kWineStart)) << visible(shown(session));
  ASSERT_TRUE(type_first_line(session, "100 2\r")) << visible(shown(session));
  ASSERT_TRUE(wait_for_text(session, "Celsius=37.777779")) << visible(shown(session));
  session.watch(200ms);
  session.send(GetParam().typed);
  const PtyEnd end = session.finish(20s);
  ASSERT_FALSE(end.timed_out);
  EXPECT_EQ(end.signal, 0);
  EXPECT_EQ(end.status, 0);
  expect_terminal_given_back(session);
}

const KeyCase kKeys[] = {
    {"letter", "q"},
    {"enter", "\r"},
    {"space", " "},
    {"cursor_up", "\x1b[A"},
    {"f1", "\x1bOP"},
    {"f5", "\x1b[15~"},
    {"e_acute_utf8", "\xc3\xa9"},
};

std::string key_name(const ::testing::TestParamInfo<KeyCase>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Keys, WineConsoleKey, ::testing::ValuesIn(kKeys), key_name);

// Standard output to a file: the console is still cleared (CONOUT$ is the
// console's screen, whatever handle 1 is), and the file holds the dialogue
// and not a byte of the clearing.
TEST(WineConsole, OutputToAFileStillClearsTheConsole) {
  PtyOptions options;
  options.stdout_file = tempconv::testing::temp_path("wine-console-output.txt");
  PtySession session(wine_body(), options);
  // Nothing of the dialogue reaches the terminal, so wait for the clear.
  ASSERT_TRUE(session.wait_for_output("\x1b[H", kWineStart)) << visible(session.transcript());
  expect_cleared(session.transcript());
  ASSERT_TRUE(type_first_line(session, "100\r")) << visible(shown(session));
  session.send("1\r");
  session.watch(500ms);
  session.send("x");
  const PtyEnd end = session.finish(20s);
  ASSERT_FALSE(end.timed_out) << visible(session.transcript());
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(shown(session).find(kFirstPrompt), std::string::npos);
  EXPECT_EQ(visible(tempconv::testing::read_file(*options.stdout_file)),
            visible(kFirstPrompt + kSecondPrompt + "Faranheit=212"));
  expect_terminal_given_back(session);
}

// The overflow report ends the run before the key wait, in Wine's console
// too: status 3 and the two lines on the screen.
TEST(WineConsole, OverflowEndsWithStatusThreeAndNoKeyWait) {
  PtySession session(wine_body());
  ASSERT_TRUE(wait_for_text(session, kFirstPrompt, kWineStart)) << visible(shown(session));
  ASSERT_TRUE(type_first_line(session, "1e38\r")) << visible(shown(session));
  ASSERT_TRUE(wait_for_text(session, kSecondPrompt)) << visible(shown(session));
  session.send("1\r");
  const PtyEnd end = session.finish(20s);
  ASSERT_FALSE(end.timed_out) << "waited for a key after the overflow";
  EXPECT_EQ(end.status, 3);
  EXPECT_NE(shown(session).find("Floating point error: Overflow."), std::string::npos) << visible(shown(session));
  EXPECT_NE(shown(session).find("Abnormal program termination"), std::string::npos) << visible(shown(session));
  expect_terminal_given_back(session);
}

}  // namespace
