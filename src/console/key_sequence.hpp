// The bytes of one key press on a terminal.
//
// A terminal sends most keys as one byte, but cursor, function and editing
// keys (and Alt with a key) as an escape sequence, and a character outside
// ASCII as several UTF-8 bytes. It writes all bytes of one key at once, so a
// byte that follows within a short gap belongs to the same key, and a key's
// own grammar says where it ends.
//
// finish_key(first, next) takes the rest of the key that began with the
// byte `first` (0..255), calling next() for each further byte it needs;
// next() returns that byte, or -1 when none came within the gap. The result
// is the key's code, 0 for a key of several bytes:
//
//   -1 (the input ended first)   -> -1    nothing read
//   'x'                          -> 'x'   nothing more read
//   ESC, then nothing            -> 27    a lone Esc
//   ESC [ A      (cursor up)     -> 0     reads "[A"
//   ESC O P      (F1, xterm)     -> 0     reads "OP"
//   ESC [ 1 5 ~  (F5)            -> 0     reads "[15~"
//   ESC [ 1 ; 5 C (Ctrl-Right)   -> 0     reads "[1;5C"
//   ESC [ [ A    (F1, Linux console) -> 0 reads "[[A"
//   ESC ESC [ A  (Alt-Up, rxvt)  -> 0     reads "ESC [A"
//   ESC x        (Alt-x)         -> 0     reads "x"
//   C3 A9        (é in UTF-8)    -> 0     reads A9
//   E9, then nothing             -> 0xE9  a one-byte character (Latin-1)
//   9B A         (cursor up, 8-bit controls)  -> 0  reads "A"
//   9B, then nothing             -> 0x9B  a lone byte
//   ESC [ M b x y (X10 mouse report)  -> 0  reads "[M" and three bytes
//   ESC [ < 0 ; x ; y M  (SGR mouse report) -> 0  reads up to the M
//   a mouse press, then its release within the gap -> 0, reads both
//   ESC [ 200 ~ text ESC [ 201 ~  (a paste with bracketed paste on) -> 0,
//                                 reads up to and with the end marker
//   ESC ] 0 ; title BEL, ESC P ... ESC \, ESC _ ... ESC \, ESC ^ ... ESC \,
//   ESC X ... ESC \  (OSC, DCS, APC, PM, SOS: a terminal's answer to a
//                                 query) -> 0, read up to the BEL or
//                                 ESC \ that ends them
//
// Each byte waits at most the gap and one key takes at most kLongestKey
// bytes after its first (kLongestText for a paste or a string), so a stray
// ESC costs at most the gap. Alt-], Alt-P, Alt-_, Alt-^ and Alt-X share their
// bytes with the start of a string: they cost the gap too.
// Bytes after the end of the key are not read: for ESC [ A x the "x" is the
// next key. A sequence cut short by the gap ends where it was cut. Only the
// byte that breaks a UTF-8 character off (E9 'x' on a Latin-1 terminal typed
// within the gap), and the one that follows a mouse press within the gap
// when it is no ESC, are read although they belong to the next key.
#pragma once

#include <cstddef>
#include <type_traits>

namespace tempconv::console {

inline constexpr int kEscape = 0x1B;

// The longest key sequence xterm sends is 14 bytes (ESC [ 2 7 ; 1 6 ; 6 5 5
// 3 5 ~, a modified key in its modifyOtherKeys form); 32 bounds a key
// however the terminal spells it, so a flood of bytes cannot keep the wait
// going.
inline constexpr int kLongestKey = 32;
// A paste or a control string carries text: a screenful is a few
// kilobytes; 64 KiB takes any paste a person makes in one piece and still
// bounds a flood (at terminal speed, well under a second).
inline constexpr int kLongestText = 65536;

namespace key_grammar {

// next() with a limit on how many bytes one key may take: kLongestKey, or
// kLongestText once the key turns out to carry text; a mouse press may add
// room for one more report, its release, once.
template <class Next>
class BoundedReader {
 public:
  explicit BoundedReader(Next& next) : next_(next) {}
  int operator()() { return left_-- > 0 ? next_() : -1; }
  void allow_text() { left_ = kLongestText; }
  void allow_second_report() {
    if (second_report_allowed_ || left_ <= 0) return;
    second_report_allowed_ = true;
    left_ += kLongestKey;
  }

 private:
  Next& next_;
  int left_ = kLongestKey;
  bool second_report_allowed_ = false;
};

inline bool is_parameter_or_intermediate(int byte) { return byte >= 0x20 && byte <= 0x3F; }
inline bool is_parameter(int byte) { return byte >= 0x30 && byte <= 0x3F; }
inline bool is_utf8_continuation(int byte) { return byte >= 0x80 && byte <= 0xBF; }

// How many continuation bytes a UTF-8 lead byte announces (0: not a lead).
inline int utf8_continuations(int byte) {
  if (byte >= 0xC2 && byte <= 0xDF) return 1;
  if (byte >= 0xE0 && byte <= 0xEF) return 2;
  if (byte >= 0xF0 && byte <= 0xF4) return 3;
  return 0;
}

// After `lead`: its continuation bytes. True when at least one came.
template <class Next>
bool take_utf8_rest(int lead, Next& next) {
  const int expected = utf8_continuations(lead);
  for (int i = 0; i < expected; ++i) {
    if (!is_utf8_continuation(next())) return i > 0;
  }
  return expected != 0;
}

// A bracketed paste's text, up to and with its end marker ESC [ 2 0 1 ~.
template <class Reader>
void take_paste(Reader& next) {
  static constexpr char kEnd[] = "\x1b[201~";
  constexpr std::size_t kEndLength = sizeof kEnd - 1;
  next.allow_text();
  std::size_t matched = 0;
  while (matched < kEndLength) {
    const int byte = next();
    if (byte < 0) return;
    if (byte == static_cast<unsigned char>(kEnd[matched])) {
      ++matched;
    } else {
      matched = byte == kEscape ? 1 : 0;
    }
  }
}

// A mouse button's code in a report (the X10 byte less 32, or the SGR
// number): 0..2 a button, 3 a release in the X10 form; +32 a motion and
// +64 a wheel turn, which have no release of their own. Shift, Alt and Ctrl
// add 4, 8 and 16. A report without a code (no byte, -1 less 32; no SGR
// digits, -1) or with an X10 byte below 32 gives -64..-1, whose bit 64 is
// set: no press either, so callers need no range check of their own.
inline bool is_button_press(int code) { return (code & 3) != 3 && (code & (32 | 64)) == 0; }

template <class Reader>
void take_escape_rest(int second, Reader& next);

// A button press comes with its release when the button goes up within the
// gap: read it with the press. A byte that comes within the gap and is no
// ESC is the next key, read but not taken further. Nothing after that ESC
// (-1) ends it: -1 opens no sequence and leads no character.
template <class Reader>
void take_release_after_press(Reader& next) {
  next.allow_second_report();
  if (next() != kEscape) return;
  take_escape_rest(next(), next);
}

// The SGR mouse report's button number, from the parameters after '<'
// (as far as they were kept); -1 when there is none.
inline int sgr_button(const char* parameters, std::size_t kept) {
  int code = -1;
  for (std::size_t i = 1; i < kept && parameters[i] >= '0' && parameters[i] <= '9'; ++i) {
    code = (code < 0 ? 0 : code * 10) + (parameters[i] - '0');
  }
  return code;
}

// Control sequence (after ESC [ or the 8-bit CSI 9B), from its first byte
// `byte`: parameter and intermediate bytes up to the final byte 0x40..0x7E.
// The Linux console's F1..F5 are ESC [ [ A..E; an X10 mouse report is ESC [ M
// and three bytes of button and position, any values; an SGR one is
// ESC [ < button ; x ; y and M for a press, m for a release; ESC [ 200 ~
// starts a bracketed paste.
template <class Reader>
void take_control_sequence(int byte, Reader& next) {
  if (byte == '[') {
    (void)next();
    return;
  }
  if (byte == 'M') {
    const int button = next();
    for (int i = 0; i < 2 && next() >= 0; ++i) {
    }
    if (is_button_press(button - 32)) take_release_after_press(next);
    return;
  }
  // Only "200" and the start of an SGR mouse report matter; the kept bytes
  // are enough for both.
  char parameters[8] = {};
  std::size_t length = 0;
  while (is_parameter_or_intermediate(byte)) {
    if (length < sizeof parameters) parameters[length] = static_cast<char>(byte);
    ++length;
    byte = next();
  }
  if (byte == '~' && length == 3 && parameters[0] == '2' && parameters[1] == '0' && parameters[2] == '0') {
    take_paste(next);
  } else if (byte == 'M' && parameters[0] == '<') {
    const int button = sgr_button(parameters, length < sizeof parameters ? length : sizeof parameters);
    if (is_button_press(button)) take_release_after_press(next);
  }
}

// Control string (after ESC ] or ESC P, an OSC or a DCS): its text up to
// BEL (how xterm ends an OSC) or the string terminator ESC \; CAN or SUB
// cancel it.
template <class Reader>
void take_control_string(Reader& next) {
  next.allow_text();
  bool after_escape = false;
  for (;;) {
    const int byte = next();
    if (byte < 0 || byte == 0x07 || byte == 0x18 || byte == 0x1A) return;
    if (after_escape && byte == '\\') return;
    after_escape = byte == kEscape;
  }
}

// OSC (ESC ]), DCS (ESC P), APC (ESC _), PM (ESC ^) and SOS (ESC X).
inline bool opens_control_string(int second) {
  return second == ']' || second == 'P' || second == '_' || second == '^' || second == 'X';
}

// Single shift (after ESC O): optional parameter digits, then one final byte.
template <class Next>
void take_single_shift(Next& next) {
  int byte = next();
  while (is_parameter(byte)) byte = next();
}

// The rest of an escape sequence whose second byte is `second`.
template <class Reader>
void take_escape_rest(int second, Reader& next) {
  if (second == '[') {
    take_control_sequence(next(), next);
  } else if (opens_control_string(second)) {
    take_control_string(next);
  } else if (second == 'O') {
    take_single_shift(next);
  } else if (second == kEscape) {
    // Alt with a key that sends a sequence itself. Nothing within the gap
    // (-1) ends the key there: -1 opens no sequence and leads no character.
    take_escape_rest(next(), next);
  } else {
    // Alt with a plain key: that key's byte, with its UTF-8 rest.
    (void)take_utf8_rest(second, next);
  }
}

}  // namespace key_grammar

// The 8-bit form of ESC [, sent by a terminal set to 8-bit controls.
inline constexpr int kControlSequenceIntroducer = 0x9B;

template <class Next>
int finish_key(int first, Next&& next) {
  key_grammar::BoundedReader<std::remove_reference_t<Next>> bounded(next);
  if (first == kEscape || first == kControlSequenceIntroducer) {
    const int second = bounded();
    if (second < 0) return first;
    if (first == kEscape) {
      key_grammar::take_escape_rest(second, bounded);
    } else {
      key_grammar::take_control_sequence(second, bounded);
    }
    return 0;
  }
  return key_grammar::take_utf8_rest(first, bounded) ? 0 : first;
}

}  // namespace tempconv::console
