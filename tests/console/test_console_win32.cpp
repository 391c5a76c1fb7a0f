// The text console on the Win32 Console API, against a console of the
// test's own: the modes getch sets and puts back, the records it reads and
// skips, the put-back on a console control event, the characters' codes in
// the console's code page (the system's own conversion), and what clrscr
// fills. Wine's console cannot stand in for these: it leaves Ctrl-C a
// signal whatever the mode, and it switches the terminal only at the first
// console read.
#include "console/console_win32.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "console/key_event.hpp"

namespace {

namespace win32 = tempconv::console::win32;

// The fake only compares this handle and the screen's with the ones it is passed, so any two
// distinct values do. A call made on the wrong handle returns FALSE and leaves no log entry.
HANDLE const kInput = reinterpret_cast<HANDLE>(0x1234);
HANDLE const kScreen = reinterpret_cast<HANDLE>(0x5678);

// Holds the three bits a key wait clears plus others it must leave alone, so a wait that set a
// fixed mode instead of masking the found one would show.
constexpr DWORD kDefaultInputMode = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                    ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT | ENABLE_INSERT_MODE |
                                    ENABLE_QUICK_EDIT_MODE | ENABLE_EXTENDED_FLAGS | ENABLE_AUTO_POSITION;

// One logged fill call. Characters and attributes share the type, so value is wide enough for a
// WCHAR or a WORD.
struct Fill {
  DWORD value;  // the character or the attribute
  DWORD cells;
  SHORT x;
  SHORT y;
};

// The console: its mode, input records waiting, screen buffer, and a log of
// what was done to it.
struct FakeConsole {
  // The state is static because the call table holds plain functions, which have no object to
  // carry it. It therefore outlives each test and has to be reset.
  static inline DWORD mode = 0;
  static inline std::vector<DWORD> modes_set;
  // Gets an entry for each read on the input handle, the failing ones included.
  static inline std::vector<DWORD> modes_at_reads;
  static inline std::deque<INPUT_RECORD> records;  // empty: the read fails
  static inline PHANDLER_ROUTINE handler = nullptr;
  static inline int handlers_added = 0;
  static inline int handlers_removed = 0;
  // Stays pending until a read finds a handler registered, and is cleared once delivered, so one
  // setting gives at most one event.
  static inline DWORD event_during_first_read = 0;  // a control event to deliver, if non-zero
  // Starts as TRUE so that a later FALSE proves the handler ran and declined the event.
  static inline BOOL handler_result = TRUE;
  static inline UINT code_page = 1252;
  static inline bool has_screen = true;
  static inline CONSOLE_SCREEN_BUFFER_INFO screen{};
  static inline std::vector<Fill> character_fills;
  static inline std::vector<Fill> attribute_fills;
  static inline std::vector<COORD> cursor_moves;

  // A field added to the fake needs its line here too, or its value leaks from one test into the
  // next.
  static void reset() {
    mode = kDefaultInputMode;
    modes_set.clear();
    modes_at_reads.clear();
    records.clear();
    handler = nullptr;
    handlers_added = 0;
    handlers_removed = 0;
    event_during_first_read = 0;
    handler_result = TRUE;
    code_page = 1252;
    has_screen = true;
    screen = {};
    screen.dwSize = {80, 25};
    screen.wAttributes = 0x07;
    character_fills.clear();
    attribute_fills.clear();
    cursor_moves.clear();
  }

  static BOOL WINAPI get_mode(HANDLE h, LPDWORD out) {
    if (h != kInput) return FALSE;
    *out = mode;
    return TRUE;
  }
  static BOOL WINAPI set_mode(HANDLE h, DWORD m) {
    if (h != kInput) return FALSE;
    mode = m;
    modes_set.push_back(m);
    return TRUE;
  }
  // Hands out one record per call, whatever length allows. With none left it fails where a real
  // console would block, which is what lets a test end a wait that finds no key.
  static BOOL WINAPI read_input(HANDLE h, PINPUT_RECORD out, DWORD length, LPDWORD count) {
    if (h != kInput || length < 1) return FALSE;
    // Logged before the event is delivered, because the handler may change the mode during this
    // same read.
    modes_at_reads.push_back(mode);
    if (event_during_first_read != 0 && handler != nullptr) {
      // The system calls the handler on a thread of its own; the wait then
      // goes on until the process ends.
      handler_result = handler(event_during_first_read);
      event_during_first_read = 0;
    }
    if (records.empty()) return FALSE;
    *out = records.front();
    records.pop_front();
    *count = 1;
    return TRUE;
  }
  static BOOL WINAPI get_buffer_info(HANDLE h, PCONSOLE_SCREEN_BUFFER_INFO out) {
    if (h != kScreen || !has_screen) return FALSE;
    *out = screen;
    return TRUE;
  }
  static BOOL WINAPI fill_character(HANDLE h, WCHAR c, DWORD cells, COORD at, LPDWORD done) {
    if (h != kScreen) return FALSE;
    // The request is logged as asked, without clipping to the buffer, and reported as wholly done.
    character_fills.push_back({c, cells, at.X, at.Y});
    *done = cells;
    return TRUE;
  }
  static BOOL WINAPI fill_attribute(HANDLE h, WORD a, DWORD cells, COORD at, LPDWORD done) {
    if (h != kScreen) return FALSE;
    attribute_fills.push_back({a, cells, at.X, at.Y});
    *done = cells;
    return TRUE;
  }
  static BOOL WINAPI set_cursor(HANDLE h, COORD at) {
    if (h != kScreen) return FALSE;
    cursor_moves.push_back(at);
    return TRUE;
  }
  // Keeps one routine; a second add would replace it. Removing a different routine still counts
  // but leaves handler set, so tests check both the counters and the pointer.
  static BOOL WINAPI set_control_handler(PHANDLER_ROUTINE routine, BOOL add) {
    if (add) {
      handler = routine;
      ++handlers_added;
    } else {
      if (routine == handler) handler = nullptr;
      ++handlers_removed;
    }
    return TRUE;
  }
  static UINT WINAPI input_code_page() { return code_page; }

  static const win32::ConsoleCalls& calls() {
    // The initialisers go by position, so they must follow the member order of ConsoleCalls.
    // Static storage keeps the returned reference valid after the call.
    static constexpr win32::ConsoleCalls fake{get_mode,       set_mode,       read_input, get_buffer_info,
                                              fill_character, fill_attribute, set_cursor, set_control_handler,
                                              input_code_page};
    return fake;
  }
};

// Builds a key record from zeroed storage. c is the UTF-16 unit the key produces, 0 for a key
// without a character, and control takes the modifier flags.
INPUT_RECORD key(bool down, WORD vk, WCHAR c, DWORD control = 0) {
  INPUT_RECORD r{};
  r.EventType = KEY_EVENT;
  r.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
  r.Event.KeyEvent.wRepeatCount = 1;
  r.Event.KeyEvent.wVirtualKeyCode = vk;
  r.Event.KeyEvent.uChar.UnicodeChar = c;
  r.Event.KeyEvent.dwControlKeyState = control;
  return r;
}

INPUT_RECORD focus() {
  INPUT_RECORD r{};
  r.EventType = FOCUS_EVENT;
  r.Event.FocusEvent.bSetFocus = TRUE;
  return r;
}

INPUT_RECORD mouse() {
  INPUT_RECORD r{};
  r.EventType = MOUSE_EVENT;
  r.Event.MouseEvent.dwEventFlags = MOUSE_MOVED;
  return r;
}

class Win32Console : public ::testing::Test {
 protected:
  void SetUp() override { FakeConsole::reset(); }

  // Reads the current mode first, as wait_for_key expects its caller to pass the mode to put back.
  // The check is an EXPECT because ASSERT cannot be used in a function that returns a value.
  static int wait() {
    DWORD found = 0;
    EXPECT_TRUE(FakeConsole::get_mode(kInput, &found));
    return win32::wait_for_key(FakeConsole::calls(), kInput, found);
  }
};

TEST_F(Win32Console, TheKeyWaitTakesOutLineInputEchoProcessedAndTerminalInput) {
  // In numbers, 0x1FF without the low three bits leaves 0x1F8.
  const DWORD kept = kDefaultInputMode & ~DWORD{ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT};
  EXPECT_EQ(win32::key_wait_mode(kDefaultInputMode), kept);
  EXPECT_EQ(win32::key_wait_mode(kDefaultInputMode | ENABLE_VIRTUAL_TERMINAL_INPUT), kept);
  // A mode with none of the cleared bits comes through unchanged.
  EXPECT_EQ(win32::key_wait_mode(ENABLE_MOUSE_INPUT), DWORD{ENABLE_MOUSE_INPUT});
}

TEST_F(Win32Console, RecordsThatAreNoKeyPressAreSkippedAndTheModeComesBack) {
  FakeConsole::records = {
      key(false, VK_RETURN, L'\r'),  // the key-up of the Enter that ended the line
      focus(),
      mouse(),
      key(true, VK_SHIFT, 0, SHIFT_PRESSED),  // modifier only
      key(true, 'K', L'K', SHIFT_PRESSED),
      key(true, 'X', L'x'),  // the next key, left for later
  };
  EXPECT_EQ(wait(), 'K');
  EXPECT_EQ(FakeConsole::records.size(), 1u) << "nothing read past the key";
  const DWORD in_wait = win32::key_wait_mode(kDefaultInputMode);
  for (const DWORD m : FakeConsole::modes_at_reads) EXPECT_EQ(m, in_wait);
  // Four skipped records and the K make five reads.
  EXPECT_EQ(FakeConsole::modes_at_reads.size(), 5u);
  // Two entries for five reads: the mode is set once around the whole wait, not around each read.
  EXPECT_EQ(FakeConsole::modes_set, (std::vector<DWORD>{in_wait, kDefaultInputMode}));
  EXPECT_EQ(FakeConsole::mode, kDefaultInputMode);
  EXPECT_EQ(FakeConsole::handlers_added, 1);
  EXPECT_EQ(FakeConsole::handlers_removed, 1);
  EXPECT_EQ(FakeConsole::handler, nullptr);
}

TEST_F(Win32Console, ControlKeysAndKeysWithoutACharacter) {
  const struct {
    const char* name;
    INPUT_RECORD record;
    int code;
  } cases[] = {
      {"Ctrl-C", key(true, 'C', 3, LEFT_CTRL_PRESSED), 3},
      {"Ctrl-Z", key(true, 'Z', 26, LEFT_CTRL_PRESSED), 26},
      {"Ctrl-Break's neighbour Ctrl-\\", key(true, VK_OEM_5, 28, RIGHT_CTRL_PRESSED), 28},
      {"cursor up", key(true, VK_UP, 0, ENHANCED_KEY), 0},
      {"F10", key(true, VK_F10, 0), 0},
      {"Escape", key(true, VK_ESCAPE, 27), 27},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once for the whole test, so each row needs its own reset to drop the q left
    // waiting by the row before.
    FakeConsole::reset();
    // The q behind the record tells a code of 0 from a skip: had cursor up been skipped, the wait
    // would return 'q'.
    FakeConsole::records = {c.record, key(true, 'Q', L'q')};
    EXPECT_EQ(wait(), c.code);
    EXPECT_EQ(FakeConsole::mode, kDefaultInputMode);
  }
}

TEST_F(Win32Console, TheCodeIsInTheConsolesCodePage) {
  const struct {
    UINT code_page;
    WCHAR character;
    int code;
  } cases[] = {
      {1252, 0x00E9, 0xE9},                                             // é
      {850, 0x00E9, 0x82},  {437, 0x00E9, 0x82}, {1252, 0x20AC, 0x80},  // €
      {437, 0x20AC, 0},                                                 // no € in code page 437
      {936, 0x4E2D, 0},                                                 // 中, two bytes in GBK
      {936, L'a', 'a'},     {65001, 0x00E9, 0},                         // two bytes in UTF-8
      {65001, L'a', 'a'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "code page " << c.code_page << " U+" << std::hex
                                      << static_cast<unsigned>(c.character));
    // The code page is an argument here, so the rows bypass the fake console entirely.
    EXPECT_EQ(win32::code_of_record(key(true, 0, c.character), c.code_page), c.code);
  }
  // Page 850 differs from the fake's default on purpose: under 1252 the same é would give 0xE9,
  // not 0x82.
  FakeConsole::code_page = 850;
  FakeConsole::records = {key(true, 0xDE, 0x00E9)};
  EXPECT_EQ(wait(), 0x82) << "the wait asks the console for its code page";
}

TEST_F(Win32Console, AControlEventDuringTheWaitPutsTheModeBackOnce) {
  FakeConsole::event_during_first_read = CTRL_CLOSE_EVENT;
  // The read still returns a record after the handler has run, so the wait also takes its normal
  // way out, where a second put-back could happen.
  FakeConsole::records = {key(true, 'A', L'a')};
  EXPECT_EQ(wait(), 'a');
  EXPECT_EQ(FakeConsole::handler_result, FALSE) << "the next handler (the default one) ends the process";
  const DWORD in_wait = win32::key_wait_mode(kDefaultInputMode);
  EXPECT_EQ(FakeConsole::modes_set, (std::vector<DWORD>{in_wait, kDefaultInputMode}))
      << "put back by the handler, and not again on return";
  EXPECT_EQ(FakeConsole::mode, kDefaultInputMode);
}

// No records are queued after SetUp, so the very first read fails. The result -1 is distinct from
// 0, the code of a key without a character.
TEST_F(Win32Console, AFailingReadEndsTheWaitWithTheModeBack) {
  EXPECT_EQ(wait(), -1);
  EXPECT_EQ(FakeConsole::mode, kDefaultInputMode);
  EXPECT_EQ(FakeConsole::handler, nullptr);
}

TEST_F(Win32Console, TheClearFillsTheWholeBufferInTheAttributeFoundAtStart) {
  FakeConsole::screen.dwSize = {120, 300};
  // Away from the origin, so a fill starting at the cursor would show.
  FakeConsole::screen.dwCursorPosition = {7, 42};
  // Bright background, yellow on blue, and the grid flags of a DBCS console.
  FakeConsole::screen.wAttributes = 0x9E | COMMON_LVB_GRID_HORIZONTAL;
  WORD attribute = 0;
  ASSERT_TRUE(win32::text_attribute(FakeConsole::calls(), kScreen, attribute));
  // 0x9E loses its background intensity bit, 0x80, and the grid flag above the low byte, leaving
  // 0x1E: yellow on plain blue.
  EXPECT_EQ(attribute, 0x1E);

  FakeConsole::screen.wAttributes = 0x4F;  // changed since start: not used
  FakeConsole::screen.dwSize = {132, 50};  // the window grew since start
  win32::clear_screen(FakeConsole::calls(), kScreen, attribute);
  // ASSERT, not EXPECT, since the lines below index the first element.
  ASSERT_EQ(FakeConsole::character_fills.size(), 1u);
  ASSERT_EQ(FakeConsole::attribute_fills.size(), 1u);
  const Fill& blanks = FakeConsole::character_fills[0];
  const Fill& colours = FakeConsole::attribute_fills[0];
  EXPECT_EQ(blanks.value, DWORD{L' '});
  // 6600 cells from the size at the time of the clear; the size at start would give 36000.
  EXPECT_EQ(blanks.cells, 132u * 50u);
  EXPECT_EQ(blanks.x, 0);
  EXPECT_EQ(blanks.y, 0);
  EXPECT_EQ(colours.value, 0x1Eu);
  EXPECT_EQ(colours.cells, 132u * 50u);
  EXPECT_EQ(colours.x, 0);
  EXPECT_EQ(colours.y, 0);
  ASSERT_EQ(FakeConsole::cursor_moves.size(), 1u);
  EXPECT_EQ(FakeConsole::cursor_moves[0].X, 0);
  EXPECT_EQ(FakeConsole::cursor_moves[0].Y, 0);
}

// When the buffer query fails there is no size to fill, so the clear must stop before its first
// fill and leave the cursor alone, even though it was given a usable attribute.
TEST_F(Win32Console, WithoutAScreenNothingIsTakenOrFilled) {
  FakeConsole::has_screen = false;
  WORD attribute = 0x55;
  EXPECT_FALSE(win32::text_attribute(FakeConsole::calls(), kScreen, attribute));
  win32::clear_screen(FakeConsole::calls(), kScreen, 0x07);
  EXPECT_TRUE(FakeConsole::character_fills.empty());
  EXPECT_TRUE(FakeConsole::attribute_fills.empty());
  EXPECT_TRUE(FakeConsole::cursor_moves.empty());
}

}  // namespace
