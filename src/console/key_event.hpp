// One keyboard event of the Windows console, and the code getch makes of it.
//
// The console delivers keys as input records, not bytes: one record when a
// key goes down (repeated while it is held) and one when it comes up, with
// the key's virtual-key code, the UTF-16 character it types (0 for keys that
// type none) and which modifier keys are held. key_code() turns one record
// into getch's code, or kSkip for a record that is no key press of its own.
// It needs no Windows header, so the rules are tested on every platform:
//
//   'a' down                              -> 97
//   'a' up                                -> kSkip  (the key-up of Enter
//                                                    before the wait, too)
//   Enter down (character 13)             -> 13
//   Ctrl-C down, processed input off      -> 3
//   Ctrl-Z down                           -> 26
//   Shift, Ctrl, Alt, Caps Lock ... down  -> kSkip  (modifier only)
//   cursor up, F1, Home, Delete (no char) -> 0      (a key with a two-part code)
//   Alt-x (left Alt, no Ctrl)             -> 0      (Alt with a key: two-part)
//   AltGr-q on a German layout ('@')      -> 64     (AltGr is right Alt + left Ctrl)
//   keypad 2, 3, 3 with Alt held          -> kSkip  (they build a character ...)
//   Alt up carrying U+00E9                -> 0xE9   (... delivered with Alt's key-up,
//                                                    in code page 1252)
//   U+00E9 down, code page 850            -> 0x82   (the console's code page)
//   U+4E2D down, code page 936 (2 bytes)  -> 0      (no one-byte code)
//   U+20AC down, code page 437 (none)     -> 0
//   half of a surrogate pair              -> 0      (its other half stays unread)
//   mouse, focus, window size, menu       -> kSkip
#pragma once

#include <cstdint>

namespace tempconv::console {

// The fields of a KEY_EVENT_RECORD that decide the code.
struct KeyEvent {
  bool is_key = true;  // a keyboard record, not a mouse, focus, size or menu one
  bool key_down = true;
  std::uint16_t virtual_key = 0;
  char16_t character = 0;          // the UTF-16 unit typed, 0 for none
  std::uint32_t control_keys = 0;  // dwControlKeyState
};

inline constexpr int kSkip = -1;

// The Win32 values of the virtual keys and control-key flags used here.
namespace win32_keys {

inline constexpr std::uint16_t kShift = 0x10;
inline constexpr std::uint16_t kControl = 0x11;
inline constexpr std::uint16_t kMenu = 0x12;  // Alt
inline constexpr std::uint16_t kCapsLock = 0x14;
inline constexpr std::uint16_t kLeftWindows = 0x5B;
inline constexpr std::uint16_t kRightWindows = 0x5C;
inline constexpr std::uint16_t kNumLock = 0x90;
inline constexpr std::uint16_t kScrollLock = 0x91;
inline constexpr std::uint16_t kLeftShift = 0xA0;  // ... to kRightMenu, the sided modifiers
inline constexpr std::uint16_t kRightMenu = 0xA5;
// The keypad: its digits with Num Lock on, and the same keys as Clear,
// Page Up, Page Down, End, Home, the arrows and Insert with it off (the
// cursor block's own keys carry the enhanced flag instead).
inline constexpr std::uint16_t kNumpad0 = 0x60;
inline constexpr std::uint16_t kNumpad9 = 0x69;
inline constexpr std::uint16_t kClear = 0x0C;
inline constexpr std::uint16_t kPageUp = 0x21;  // VK_PRIOR; then Page Down, End, Home,
inline constexpr std::uint16_t kInsert = 0x2D;  // Left, Up, Right, Down, ..., Insert

inline constexpr std::uint32_t kRightAlt = 0x0001;
inline constexpr std::uint32_t kLeftAlt = 0x0002;
inline constexpr std::uint32_t kRightCtrl = 0x0004;
inline constexpr std::uint32_t kLeftCtrl = 0x0008;
inline constexpr std::uint32_t kEnhanced = 0x0100;

inline bool is_modifier_or_lock(std::uint16_t key) {
  return key == kShift || key == kControl || key == kMenu || key == kCapsLock || key == kLeftWindows ||
         key == kRightWindows || key == kNumLock || key == kScrollLock || (key >= kLeftShift && key <= kRightMenu);
}

inline bool is_keypad_key(const KeyEvent& event) {
  const std::uint16_t key = event.virtual_key;
  if (key >= kNumpad0 && key <= kNumpad9) return true;
  const bool doubles_as_digit = key == kClear || (key >= kPageUp && key <= kInsert);
  return doubles_as_digit && (event.control_keys & kEnhanced) == 0;
}

inline bool alt_without_ctrl(std::uint32_t control_keys) {
  return (control_keys & (kLeftAlt | kRightAlt)) != 0 && (control_keys & (kLeftCtrl | kRightCtrl)) == 0;
}

inline bool is_surrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

}  // namespace win32_keys

// `encode(character, bytes)` writes the character in the console's input
// code page into bytes[0..3] and returns how many bytes that took, 0 when the
// code page has no code for it.
template <class Encode>
int code_of_character(char16_t character, Encode&& encode) {
  if (win32_keys::is_surrogate(character)) return 0;
  unsigned char bytes[4] = {};
  return encode(character, bytes) == 1 ? bytes[0] : 0;
}

template <class Encode>
int key_code(const KeyEvent& event, Encode&& encode) {
  using namespace win32_keys;
  if (!event.is_key) return kSkip;
  if (!event.key_down) {
    // A character typed as Alt + keypad digits comes with the key-up of Alt.
    const bool composed = event.virtual_key == kMenu && event.character != 0;
    return composed ? code_of_character(event.character, encode) : kSkip;
  }
  if (event.character == 0 && is_modifier_or_lock(event.virtual_key)) return kSkip;
  if (alt_without_ctrl(event.control_keys)) return is_keypad_key(event) ? kSkip : 0;
  if (event.character == 0) return 0;
  return code_of_character(event.character, encode);
}

}  // namespace tempconv::console
