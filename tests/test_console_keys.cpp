// Where one key's bytes end: the grammar getch uses to read the rest of a
// key that sends several bytes, without reading into the next key.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "console/key_sequence.hpp"
#include "support/key_case.hpp"
#include "support/pty_session.hpp"

namespace {

using tempconv::console::finish_key;
using tempconv::testing::KeyCase;
using tempconv::testing::visible;

// The bytes come one by one, -1 once they run out (the gap passed).
struct Arrivals {
  const std::string& bytes;
  std::size_t taken = 0;
  int operator()() { return taken < bytes.size() ? static_cast<unsigned char>(bytes[taken++]) : -1; }
};

const KeyCase kKeys[] = {
    {"letter", "x", 'x'},
    {"letter_then_letter", "ab", 'a', 1},
    {"enter", "\r", 13},
    {"ctrl_c", "\x03", 3},
    {"nul_from_ctrl_space", std::string("\0", 1), 0},
    {"delete", "\x7f", 0x7F},
    {"lone_escape", "\x1b", 27},
    {"cursor_up", "\x1b[A", 0},
    {"cursor_up_then_letter", "\x1b[Ax", 0, 1},
    {"cursor_up_application_mode", "\x1bOA", 0},
    {"f1_xterm", "\x1bOP", 0},
    {"f1_with_shift_old_xterm", "\x1bO2P", 0},
    {"f1_linux_console", "\x1b[[A", 0},
    {"f1_linux_console_then_letter", "\x1b[[Ax", 0, 1},
    {"f5", "\x1b[15~", 0},
    {"f12_then_f12", "\x1b[24~\x1b[24~", 0, 5},
    {"ctrl_right", "\x1b[1;5C", 0},
    {"modify_other_keys", "\x1b[27;16;65535~", 0},
    {"cut_short_by_the_gap", "\x1b[1;5", 0},
    {"alt_x", "\x1bx", 0},
    {"alt_x_then_letter", "\x1bxy", 0, 1},
    {"alt_up_rxvt", "\x1b\x1b[A", 0},
    {"alt_e_acute", "\x1b\xc3\xa9", 0},
    {"e_acute_utf8", "\xc3\xa9", 0},
    {"euro_utf8_then_letter", "\xe2\x82\xacx", 0, 1},
    {"emoji_utf8", "\xf0\x9f\x98\x80", 0},
    {"e_acute_latin1", "\xe9", 0xE9},
    {"byte_above_127_not_a_lead", "\x85z", 0x85, 1},
    {"escape_then_escape_then_nothing", "\x1b\x1b", 0},
};

class KeyBytes : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyBytes, CodeAndWhereTheKeyEnds) {
  const KeyCase& key = GetParam();
  Arrivals arrivals{key.typed};
  const int first = arrivals();
  const int code = finish_key(first, arrivals);
  EXPECT_EQ(code, key.code) << visible(key.typed);
  EXPECT_EQ(arrivals.taken, key.length())
      << visible(key.typed) << " left: " << visible(key.typed.substr(arrivals.taken));
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyBytes, ::testing::ValuesIn(kKeys),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// A stream that never ends (a paste into an endless parameter list, a
// broken terminal) stops the key after a bounded number of bytes.
TEST(KeyBytes, EndlessSequenceIsCutOff) {
  int taken = 0;
  const int code = finish_key(0x1B, [&] {
    ++taken;
    return taken == 1 ? '[' : '1';
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(taken, tempconv::console::kLongestKey);
}

}  // namespace
