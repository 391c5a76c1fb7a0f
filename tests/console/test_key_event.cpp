// The code getch makes of one Windows console key record: key presses give
// their character's code in the console's code page, keys without a
// character 0, and records that are no key press of their own are skipped.
#include "console/key_event.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace {

using tempconv::console::key_code;
using tempconv::console::KeyEvent;
using tempconv::console::kSkip;
namespace keys = tempconv::console::win32_keys;

// Stand-ins for the console's input code page.
// best_fit: every character one byte, as a code page whose best-fit table
// maps what it lacks to '?'.
enum class CodePage { latin1, cp850, double_byte, best_fit, none };

int encode(CodePage page, char16_t c, unsigned char* bytes) {
  switch (page) {
    case CodePage::latin1:
      if (c > 0xFF) return 0;
      bytes[0] = static_cast<unsigned char>(c);
      return 1;
    case CodePage::cp850:
      if (c < 0x80) {
        bytes[0] = static_cast<unsigned char>(c);
        return 1;
      }
      if (c == 0xE9) {  // é
        bytes[0] = 0x82;
        return 1;
      }
      return 0;
    case CodePage::double_byte:
      if (c < 0x80) {
        bytes[0] = static_cast<unsigned char>(c);
        return 1;
      }
      bytes[0] = 0xD6;
      bytes[1] = 0xD0;
      return 2;
    case CodePage::best_fit: bytes[0] = c < 0x80 ? static_cast<unsigned char>(c) : '?'; return 1;
    case CodePage::none: return 0;
  }
  return 0;
}

constexpr std::uint16_t kVkA = 'A';
constexpr std::uint16_t kVkC = 'C';
constexpr std::uint16_t kVkX = 'X';
constexpr std::uint16_t kVkZ = 'Z';
constexpr std::uint16_t kVkQ = 'Q';
constexpr std::uint16_t kVkReturn = 0x0D;
constexpr std::uint16_t kVkUp = 0x26;
constexpr std::uint16_t kVkF1 = 0x70;
constexpr std::uint16_t kVkDelete = 0x2E;
constexpr std::uint16_t kVkNumpad2 = 0x62;
constexpr std::uint16_t kVkEnd = 0x23;  // keypad 1 with Num Lock off

KeyEvent down(std::uint16_t vk, char16_t c, std::uint32_t control = 0) { return {true, true, vk, c, control}; }
KeyEvent up(std::uint16_t vk, char16_t c, std::uint32_t control = 0) { return {true, false, vk, c, control}; }

struct Case {
  const char* name;
  KeyEvent event;
  CodePage page;
  int code;
};

const Case kCases[] = {
    {"letter", down(kVkA, u'a'), CodePage::latin1, 'a'},
    {"capital_letter_with_shift", down(kVkA, u'A', 0x0010), CodePage::latin1, 'A'},
    {"letter_key_up", up(kVkA, u'a'), CodePage::latin1, kSkip},
    {"enter_key_up_left_from_the_line", up(kVkReturn, u'\r'), CodePage::latin1, kSkip},
    {"enter", down(kVkReturn, u'\r'), CodePage::latin1, 13},
    {"escape", down(0x1B, 0x1B), CodePage::latin1, 27},
    {"ctrl_c", down(kVkC, 0x03, keys::kLeftCtrl), CodePage::latin1, 3},
    {"ctrl_z", down(kVkZ, 0x1A, keys::kRightCtrl), CodePage::latin1, 26},
    {"ctrl_x", down(kVkX, 0x18, keys::kLeftCtrl), CodePage::latin1, 24},
    {"shift_alone", down(keys::kShift, 0, 0x0010), CodePage::latin1, kSkip},
    {"left_shift_alone", down(keys::kLeftShift, 0), CodePage::latin1, kSkip},
    {"ctrl_alone", down(keys::kControl, 0, keys::kLeftCtrl), CodePage::latin1, kSkip},
    {"alt_alone", down(keys::kMenu, 0, keys::kLeftAlt), CodePage::latin1, kSkip},
    {"caps_lock", down(keys::kCapsLock, 0), CodePage::latin1, kSkip},
    {"num_lock", down(keys::kNumLock, 0, keys::kEnhanced), CodePage::latin1, kSkip},
    {"windows_key", down(keys::kLeftWindows, 0, keys::kEnhanced), CodePage::latin1, kSkip},
    {"cursor_up", down(kVkUp, 0, keys::kEnhanced), CodePage::latin1, 0},
    {"keypad_up_num_lock_off", down(kVkUp, 0), CodePage::latin1, 0},
    {"f1", down(kVkF1, 0), CodePage::latin1, 0},
    {"delete", down(kVkDelete, 0, keys::kEnhanced), CodePage::latin1, 0},
    {"ctrl_f1", down(kVkF1, 0, keys::kLeftCtrl), CodePage::latin1, 0},
    {"alt_x", down(kVkX, u'x', keys::kLeftAlt), CodePage::latin1, 0},
    {"right_alt_x_without_ctrl", down(kVkX, u'x', keys::kRightAlt), CodePage::latin1, 0},
    {"altgr_q_at_sign", down(kVkQ, u'@', keys::kRightAlt | keys::kLeftCtrl), CodePage::latin1, '@'},
    {"alt_keypad_digit", down(kVkNumpad2, 0, keys::kLeftAlt), CodePage::latin1, kSkip},
    {"alt_keypad_end_num_lock_off", down(kVkEnd, 0, keys::kLeftAlt), CodePage::latin1, kSkip},
    {"alt_end_of_the_cursor_block", down(kVkEnd, 0, keys::kLeftAlt | keys::kEnhanced), CodePage::latin1, 0},
    {"alt_up_with_composed_character", up(keys::kMenu, 0xE9), CodePage::latin1, 0xE9},
    {"alt_up_plain", up(keys::kMenu, 0, keys::kLeftAlt), CodePage::latin1, kSkip},
    {"e_acute_latin1", down(0xDE, 0xE9), CodePage::latin1, 0xE9},
    {"e_acute_cp850", down(0xDE, 0xE9), CodePage::cp850, 0x82},
    {"euro_not_in_cp850", down('E', 0x20AC, keys::kRightAlt | keys::kLeftCtrl), CodePage::cp850, 0},
    {"letter_in_double_byte_page", down(kVkA, u'a'), CodePage::double_byte, 'a'},
    {"two_byte_character", down(0xE5, 0x4E2D), CodePage::double_byte, 0},
    {"high_surrogate", down(0xE7, 0xD83D), CodePage::latin1, 0},
    {"low_surrogate", down(0xE7, 0xDE00), CodePage::latin1, 0},
    // The edges of the surrogates, in a code page that has a byte for
    // everything else.
    {"below_the_surrogates", down(0xE7, 0xD7FF), CodePage::best_fit, '?'},
    {"first_surrogate", down(0xE7, 0xD800), CodePage::best_fit, 0},
    {"last_surrogate", down(0xE7, 0xDFFF), CodePage::best_fit, 0},
    {"above_the_surrogates", down(0xE7, 0xE000), CodePage::best_fit, '?'},
    {"nothing_in_this_page", down(kVkA, u'a'), CodePage::none, 0},
    {"mouse_or_focus_record", KeyEvent{false, true, kVkA, u'a', 0}, CodePage::latin1, kSkip},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class KeyEventCode : public ::testing::TestWithParam<Case> {};

TEST_P(KeyEventCode, IsTheCodeOfTheKey) {
  const Case& c = GetParam();
  const int code = key_code(c.event, [&](char16_t ch, unsigned char* bytes) { return encode(c.page, ch, bytes); });
  EXPECT_EQ(code, c.code);
}

std::string case_name(const ::testing::TestParamInfo<Case>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Records, KeyEventCode, ::testing::ValuesIn(kCases), case_name);

// The keys that are skipped when pressed alone, by their documented Win32
// virtual-key codes (not the decoder's own constants), and the key on each
// side of every run of them, which is a key with a two-part code. Moving
// any edge of the set by one shows here.
struct VirtualKey {
  const char* name;
  std::uint16_t code;
  bool modifier;  // skipped: a modifier alone, or (below) a keypad key with Alt
};

const VirtualKey kVirtualKeys[] = {
    {"0x0F_unassigned", 0x0F, false}, {"VK_SHIFT", 0x10, true},
    {"VK_CONTROL", 0x11, true},       {"VK_MENU", 0x12, true},
    {"VK_PAUSE", 0x13, false},        {"VK_CAPITAL", 0x14, true},
    {"VK_KANA", 0x15, false},         {"Z", 0x5A, false},
    {"VK_LWIN", 0x5B, true},          {"VK_RWIN", 0x5C, true},
    {"VK_APPS", 0x5D, false},         {"0x8F_unassigned", 0x8F, false},
    {"VK_NUMLOCK", 0x90, true},       {"VK_SCROLL", 0x91, true},
    {"0x92_oem", 0x92, false},        {"0x9F_unassigned", 0x9F, false},
    {"VK_LSHIFT", 0xA0, true},        {"VK_RSHIFT", 0xA1, true},
    {"VK_LCONTROL", 0xA2, true},      {"VK_RCONTROL", 0xA3, true},
    {"VK_LMENU", 0xA4, true},         {"VK_RMENU", 0xA5, true},
    {"VK_BROWSER_BACK", 0xA6, false},
};

void PrintTo(const VirtualKey& key, std::ostream* os) { *os << key.name; }

class ModifierKeyAlone : public ::testing::TestWithParam<VirtualKey> {};

TEST_P(ModifierKeyAlone, IsSkippedAndItsNeighboursAreNot) {
  const VirtualKey& key = GetParam();
  const int code = key_code(down(key.code, 0), [](char16_t, unsigned char*) { return 0; });
  EXPECT_EQ(code, key.modifier ? kSkip : 0);
}

// With Alt held (and no Ctrl), the keypad's keys build a character and are
// skipped: its digits, and with Num Lock off the same keys as Clear, Page
// Up ... Insert (which the cursor block sends with the enhanced flag). The
// key on each side of each run is Alt with a key of its own, a two-part
// code.
const VirtualKey kAltKeys[] = {
    {"0x0B_reserved", 0x0B, false}, {"VK_CLEAR", 0x0C, true},   {"VK_RETURN", 0x0D, false},
    {"VK_SPACE", 0x20, false},      {"VK_PRIOR", 0x21, true},   {"VK_END", 0x23, true},
    {"VK_LEFT", 0x25, true},        {"VK_DOWN", 0x28, true},    {"VK_INSERT", 0x2D, true},
    {"VK_DELETE", 0x2E, false},     {"VK_SLEEP", 0x5F, false},  {"VK_NUMPAD0", 0x60, true},
    {"VK_NUMPAD5", 0x65, true},     {"VK_NUMPAD9", 0x69, true}, {"VK_MULTIPLY", 0x6A, false},
};

class AltWithKey : public ::testing::TestWithParam<VirtualKey> {};

TEST_P(AltWithKey, OnTheKeypadIsSkippedElseTwoPart) {
  const VirtualKey& key = GetParam();
  const int code = key_code(down(key.code, 0, keys::kLeftAlt), [](char16_t, unsigned char*) { return 0; });
  EXPECT_EQ(code, key.modifier ? kSkip : 0);
}

INSTANTIATE_TEST_SUITE_P(VirtualKeys, AltWithKey, ::testing::ValuesIn(kAltKeys),
                         [](const ::testing::TestParamInfo<VirtualKey>& param) {
                           return std::string(param.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(VirtualKeys, ModifierKeyAlone, ::testing::ValuesIn(kVirtualKeys),
                         [](const ::testing::TestParamInfo<VirtualKey>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
