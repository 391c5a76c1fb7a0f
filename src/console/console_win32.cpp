// The text console on the Win32 Console API (console_win32.hpp).
#include "console/console_win32.hpp"

#include <unistd.h>

#include "console/console.hpp"
#include "console/key_event.hpp"
#include "sys/sys_io.hpp"

namespace tempconv::console {

namespace win32 {

namespace {

// The mode found when the key wait began, put back on every way out of it.
// A console control event is handled on a thread of its own, so `changed`
// is swapped atomically: whoever clears it restores, once.
struct SavedMode {
  const ConsoleCalls* calls;
  HANDLE input;
  DWORD mode;
  volatile LONG changed;
};
SavedMode saved_mode{};

void restore_mode() {
  if (::InterlockedExchange(&saved_mode.changed, 0) == 0) return;
  (void)saved_mode.calls->set_mode(saved_mode.input, saved_mode.mode);
}

// Puts the console back, then lets the next handler (in the end the
// default one, which ends the process) act on the event.
BOOL WINAPI restore_on_control_event(DWORD) {
  restore_mode();
  return FALSE;
}

int encode_in(UINT code_page, char16_t character, unsigned char* bytes) {
  const wchar_t wide = static_cast<wchar_t>(character);
  BOOL used_default = FALSE;
  // UTF-8 and UTF-7 refuse the question whether a default was used; they
  // have a code for every character anyway.
  const bool can_ask = code_page != CP_UTF8 && code_page != CP_UTF7;
  const int length = ::WideCharToMultiByte(code_page, 0, &wide, 1, reinterpret_cast<char*>(bytes), 4, nullptr,
                                           can_ask ? &used_default : nullptr);
  return used_default ? 0 : length;
}

KeyEvent key_event_of(const INPUT_RECORD& record) {
  KeyEvent event;
  event.is_key = record.EventType == KEY_EVENT;
  if (!event.is_key) return event;
  const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
  event.key_down = key.bKeyDown != 0;
  event.virtual_key = key.wVirtualKeyCode;
  event.character = static_cast<char16_t>(key.uChar.UnicodeChar);
  event.control_keys = key.dwControlKeyState;
  return event;
}

}  // namespace

constexpr ConsoleCalls kSystemConsole{
    ::GetConsoleMode,
    ::SetConsoleMode,
    ::ReadConsoleInputW,
    ::GetConsoleScreenBufferInfo,
    ::FillConsoleOutputCharacterW,
    ::FillConsoleOutputAttribute,
    ::SetConsoleCursorPosition,
    ::SetConsoleCtrlHandler,
    ::GetConsoleCP,
};

bool text_attribute(const ConsoleCalls& calls, HANDLE screen, WORD& attribute) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (calls.get_buffer_info(screen, &info) == 0) return false;
  attribute = static_cast<WORD>(info.wAttributes & 0x7F);
  return true;
}

void clear_screen(const ConsoleCalls& calls, HANDLE screen, WORD attribute) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  // The buffer's size now: the window may have been resized since start.
  if (calls.get_buffer_info(screen, &info) == 0) return;
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  const COORD home{0, 0};
  DWORD done = 0;
  (void)calls.fill_character(screen, L' ', cells, home, &done);
  (void)calls.fill_attribute(screen, attribute, cells, home, &done);
  (void)calls.set_cursor(screen, home);
}

DWORD key_wait_mode(DWORD found) {
  // Line input off: a key is delivered without Enter. Echo off: it is not
  // shown. Processed input off: Ctrl-C is the key 3, not a signal.
  // Virtual-terminal input off: cursor and function keys come as key
  // records with no character (code 0), not as escape sequences.
  constexpr DWORD kOff = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT;
  return found & ~kOff;
}

int code_of_record(const INPUT_RECORD& record, UINT code_page) {
  return key_code(key_event_of(record), [code_page](char16_t character, unsigned char* bytes) {
    return encode_in(code_page, character, bytes);
  });
}

int wait_for_key(const ConsoleCalls& calls, HANDLE input, DWORD found) {
  saved_mode.calls = &calls;
  saved_mode.input = input;
  saved_mode.mode = found;
  const bool handler_added = calls.set_control_handler(restore_on_control_event, TRUE) != 0;
  ::InterlockedExchange(&saved_mode.changed, 1);
  (void)calls.set_mode(input, key_wait_mode(found));
  const UINT code_page = calls.input_code_page();
  int key = -1;
  for (;;) {
    INPUT_RECORD record{};
    DWORD count = 0;
    if (calls.read_input(input, &record, 1, &count) == 0) break;
    if (count == 0) continue;
    const int code = code_of_record(record, code_page);
    if (code != kSkip) {
      key = code;
      break;
    }
  }
  restore_mode();
  if (handler_added) (void)calls.set_control_handler(restore_on_control_event, FALSE);
  return key;
}

}  // namespace win32

namespace {

// The console's screen buffer, opened at start; INVALID_HANDLE_VALUE when
// the process has no console.
struct Display {
  HANDLE screen = INVALID_HANDLE_VALUE;
  WORD attribute = 0;
};
Display display;

int read_byte() {
  unsigned char byte = 0;
  if (sys::read_some(sys::kSystemCalls, STDIN_FILENO, &byte, 1) != 1) return -1;
  return byte;
}

}  // namespace

void set_up() {
  // CONOUT$ is the console's active screen buffer even when standard output
  // is redirected; it is opened, not created, so nothing changes on screen.
  const HANDLE screen = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
  if (screen == INVALID_HANDLE_VALUE) return;
  if (!win32::text_attribute(win32::kSystemConsole, screen, display.attribute)) {
    ::CloseHandle(screen);
    return;
  }
  display.screen = screen;
}

void clrscr() {
  if (display.screen == INVALID_HANDLE_VALUE) return;
  win32::clear_screen(win32::kSystemConsole, display.screen, display.attribute);
}

int getch() {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  DWORD found = 0;
  if (input == nullptr || input == INVALID_HANDLE_VALUE || ::GetConsoleMode(input, &found) == 0) return read_byte();
  return win32::wait_for_key(win32::kSystemConsole, input, found);
}

}  // namespace tempconv::console
