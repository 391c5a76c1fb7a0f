// Where one key's bytes end: the grammar getch uses to read the rest of a
// key that sends several bytes, without reading into the next key.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "console/key_sequence.hpp"
#include "support/key_case.hpp"
#include "support/pty_session.hpp"
#include "support/terminal_texts.hpp"

namespace {

using tempconv::console::finish_key;
using tempconv::testing::KeyCase;
using tempconv::testing::kPasteEnd;
using tempconv::testing::kPasteStart;
using tempconv::testing::visible;

// The bytes come one by one, -1 once they run out (the gap passed).
// A grammar that goes on asking long after that has a loop that -1 does not
// end: the test stops there, with a message, rather than hang.
struct Arrivals {
  const std::string& bytes;
  std::size_t taken = 0;
  int asked_after_end = 0;
  int operator()() {
    if (taken < bytes.size()) return static_cast<unsigned char>(bytes[taken++]);
    if (++asked_after_end > tempconv::console::kLongestText) {
      ADD_FAILURE() << "still reading after the end of " << visible(bytes);
      std::abort();
    }
    return -1;
  }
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
    // The edges of the byte classes, each followed by a byte that shows
    // where the key was taken to end: moving an edge by one changes the
    // code or the length. E0 starts Thai and Devanagari characters.
    {"utf8_lead_c1_is_no_lead", "\xc1\x80", 0xC1, 1},
    {"utf8_lead_c2", "\xc2\xa0x", 0, 1},
    {"utf8_lead_df", "\xdf\xbfx", 0, 1},
    {"utf8_lead_e0_thai", "\xe0\xb8\x81x", 0, 1},
    {"utf8_lead_ef", "\xef\xbf\xbdx", 0, 1},
    {"utf8_lead_f0", "\xf0\x90\x80\x80x", 0, 1},
    {"utf8_lead_f4", "\xf4\x8f\xbf\xbfx", 0, 1},
    {"utf8_lead_f5_is_no_lead", "\xf5\x80", 0xF5, 1},
    {"utf8_continuation_80", "\xc3\x80x", 0, 1},
    {"utf8_continuation_bf", "\xc3\xbfx", 0, 1},
    {"utf8_c0_is_no_continuation", "\xc3\xc0x", 0xC3, 1},
    {"utf8_7f_is_no_continuation", "\xc3\x7fx", 0xC3, 1},
    {"csi_final_at_sign", "\x1b[1@x", 0, 1},
    {"csi_parameter_question_mark", "\x1b[?25lx", 0, 1},
    {"csi_intermediate_space", "\x1b[2 qx", 0, 1},
    {"ss3_parameter_nine_then_final", "\x1bO9Px", 0, 1},
    // Keys that carry more: a mouse report, a paste, a terminal's answer.
    {"x10_mouse_report", "\x1b[M#!!x", 0, 1},
    {"x10_mouse_report_far_right", "\x1b[M#\xff\xffx", 0, 1},
    {"bracketed_paste", kPasteStart + "echo hi\r" + kPasteEnd + "x", 0, 1},
    {"bracketed_paste_with_escapes_in_it", kPasteStart + "a\x1b[A\x1b" + kPasteEnd + "x", 0, 1},
    // A NUL byte is text in a paste (pasted binary, Ctrl-@ in a terminal's
    // paste buffer): it does not end the paste, whose rest would reach the shell.
    {"bracketed_paste_with_a_nul_byte", kPasteStart + std::string("a\0b", 3) + kPasteEnd + "x", 0, 1},
    {"bracketed_paste_cut_short_by_the_gap", kPasteStart + "abc", 0},
    {"csi_201_is_no_paste", kPasteEnd + "x", 0, 1},
    {"csi_2000_is_no_paste", "\x1b[2000~x", 0, 1},
    {"osc_ended_by_bel", "\x1b]11;rgb:0000/0000/0000\x07x", 0, 1},
    {"osc_ended_by_st", "\x1b]0;t\xc3\xa9\x1b\\x", 0, 1},
    {"osc_with_a_backslash_in_its_text", "\x1b]0;C:\\temp\x07x", 0, 1},
    {"dcs_ended_by_st", "\x1bP1$r0m\x1b\\x", 0, 1},
    {"osc_cancelled", "\x1b]0;ab\x18x", 0, 1},
    // A UTF-8 character cut off after some of its continuation bytes is
    // one key with a two-part code, not its lead byte's code; the byte that
    // cut it off went with it.
    {"utf8_three_bytes_cut_after_one", "\xe2\x82x", 0, 0},
    {"utf8_four_bytes_cut_after_two", "\xf0\x9f\x98", 0},
    // The end marker of a paste is matched afresh after a near miss, and an
    // ESC in the text may start it.
    {"bracketed_paste_with_a_partial_end_marker", kPasteStart + "\x1b[2a01~b" + kPasteEnd + "x", 0, 1},
    {"bracketed_paste_with_escape_before_the_marker", kPasteStart + "\x1b[20" + kPasteEnd + "x", 0, 1},
    // Text longer than a key may be: a title, a colour answer, a paste.
    {"osc_longer_than_a_key", "\x1b]0;" + std::string(100, 't') + "\x07x", 0, 1},
    {"dcs_longer_than_a_key", "\x1bP1$r" + std::string(100, '0') + "m\x1b\\x", 0, 1},
    {"bracketed_paste_longer_than_a_key", kPasteStart + std::string(100, 'p') + kPasteEnd + "x", 0, 1},
    // The limit on one key: ESC and 32 more bytes are read, whatever they
    // are. A sequence of 33 bytes ends whole; one of 34 is cut after 33, and
    // its final byte is left for the next key.
    {"longest_key_taken_whole", "\x1b[" + std::string(30, '1') + "~x", 0, 1},
    {"one_byte_past_the_longest_key", "\x1b[" + std::string(31, '1') + "~x", 0, 2},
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

// The other control strings, the 8-bit CSI, and a mouse button's press with
// its release.
const KeyCase kStringsAndReports[] = {
    {"apc_ended_by_st", "\x1b_Gi=31;OK\x1b\\x", 0, 1},
    {"apc_ended_by_bel", "\x1b_Gi=31;OK\x07x", 0, 1},
    {"pm_ended_by_st", "\x1b^note\x1b\\x", 0, 1},
    {"sos_ended_by_st", "\x1bXtext\x1b\\x", 0, 1},
    {"sos_cancelled", "\x1bXab\x18x", 0, 1},
    // Cut short by the gap: the string ends where it was cut.
    {"osc_cut_short", "\x1b]0;title", 0},
    {"dcs_cut_short_after_esc", "\x1bPq\x1b", 0},
    {"csi_8bit_cursor_up",
     "\x9b"
     "Ax",
     0, 1},
    {"csi_8bit_f5",
     "\x9b"
     "15~x",
     0, 1},
    {"csi_8bit_ctrl_right",
     "\x9b"
     "1;5Cx",
     0, 1},
    {"csi_8bit_alone", "\x9b", 0x9B},
    {"x10_press_then_release", "\x1b[M !!\x1b[M#!!x", 0, 1},
    {"x10_press_far_right_then_release", "\x1b[M\x22\xff\xff\x1b[M#\xff\xffx", 0, 1},
    {"x10_press_with_ctrl_then_release", "\x1b[M0!!\x1b[M3!!x", 0, 1},
    {"x10_wheel_has_no_release", "\x1b[M`!!x", 0, 1},
    {"x10_motion_has_no_release", "\x1b[M@!!x", 0, 1},
    {"x10_press_then_no_report", "\x1b[M !!x", 0},
    {"x10_byte_below_32_is_no_press", "\x1b[M\x1f!!x", 0, 1},
    {"x10_nul_byte_is_no_press", std::string("\x1b[M\0!!x", 7), 0, 1},
    {"sgr_press_then_release", "\x1b[<0;10;5M\x1b[<0;10;5mx", 0, 1},
    {"sgr_press_far_away_then_release", "\x1b[<2;1000;1000M\x1b[<2;1000;1000mx", 0, 1},
    {"sgr_release_alone", "\x1b[<0;10;5mx", 0, 1},
    {"sgr_wheel_has_no_release", "\x1b[<65;10;5Mx", 0, 1},
    {"sgr_press_then_no_report", "\x1b[<0;10;5Mx", 0},
    {"sgr_without_a_button_is_no_press", "\x1b[<;10;5Mx", 0, 1},
    {"csi_m_without_sgr_mark_is_no_press", "\x1b[1Mx", 0, 1},
    // A press whose report takes the last of the key's bytes (the 32nd after
    // ESC is its M) has no room left to add: its release is the next key.
    // One byte shorter, the room is added and the release is taken.
    {"sgr_press_at_the_limit_leaves_its_release", "\x1b[<0;0000000000000000000000010;5M\x1b[<0;10;5mx", 0, 11},
    {"sgr_press_just_within_the_limit_then_release", "\x1b[<0;000000000000000000000010;5M\x1b[<0;10;5mx", 0, 1},
};

INSTANTIATE_TEST_SUITE_P(StringsAndReports, KeyBytes, ::testing::ValuesIn(kStringsAndReports),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// Presses one after another within the gap (a drag of clicks, a stuck
// button) still end: one release's room is added once.
TEST(KeyBytes, EndlessPressesAreCutOff) {
  const std::string press = "[M !!\x1b";
  std::size_t taken = 0;
  const int code = finish_key(0x1B, [&] { return press[taken++ % press.size()]; });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(taken, std::size_t{2 * tempconv::console::kLongestKey});
}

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

// The input ended before the key's first byte: no key (-1), and nothing
// more is asked for.
TEST(KeyBytes, EndOfInputBeforeTheFirstByteIsNoKey) {
  int asked = 0;
  EXPECT_EQ(finish_key(-1,
                       [&] {
                         ++asked;
                         return 'x';
                       }),
            -1);
  EXPECT_EQ(asked, 0);
}

// A paste that never ends is cut off too, at the larger limit for text.
TEST(KeyBytes, EndlessPasteIsCutOff) {
  const std::string start = kPasteStart.substr(1);  // after the ESC that finish_key is given
  std::size_t taken = 0;
  const int code = finish_key(0x1B, [&] {
    ++taken;
    return taken <= start.size() ? start[taken - 1] : 'a';
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(taken, start.size() + tempconv::console::kLongestText);
}

}  // namespace
