// The text console on the Win32 Console API, through a table of the calls it
// makes, so that tests can hand in a console of their own (one that records
// the modes set and plays back input records).
//
// clrscr: the console's screen buffer, opened as CONOUT$ at start whatever
// standard output is (a file, a pipe), every cell filled with a blank in the
// text attribute found at start, the cursor to the top-left cell. Without a
// console (a detached process, a service) nothing happens.
//
// getch on a console: for the wait only, line input, echo, processed input
// (Ctrl-C as a signal) and virtual-terminal input (keys as escape sequences)
// are off; records are read one by one until one is a key press (key_event.hpp).
// The mode found is put back on return and on a console control event
// (the window closed, log-off, shutdown, Ctrl-Break from elsewhere), after
// which the process ends as it would have. Standard input not a console:
// its next byte, or -1 at its end.
#pragma once

#include <windows.h>

namespace tempconv::console::win32 {

struct ConsoleCalls {
  BOOL(WINAPI* get_mode)(HANDLE, LPDWORD);
  BOOL(WINAPI* set_mode)(HANDLE, DWORD);
  BOOL(WINAPI* read_input)(HANDLE, PINPUT_RECORD, DWORD, LPDWORD);
  BOOL(WINAPI* get_buffer_info)(HANDLE, PCONSOLE_SCREEN_BUFFER_INFO);
  BOOL(WINAPI* fill_character)(HANDLE, WCHAR, DWORD, COORD, LPDWORD);
  BOOL(WINAPI* fill_attribute)(HANDLE, WORD, DWORD, COORD, LPDWORD);
  BOOL(WINAPI* set_cursor)(HANDLE, COORD);
  BOOL(WINAPI* set_control_handler)(PHANDLER_ROUTINE, BOOL);
  UINT(WINAPI* input_code_page)();
};

// The Console API's own calls (console_win32.cpp).
extern const ConsoleCalls kSystemConsole;

// The attribute of blanks: the text attribute of the screen buffer, with the
// bright-background bit (the blink bit of a text mode) and the line-drawing
// flags above the low byte cleared. False when `screen` is no console.
bool text_attribute(const ConsoleCalls& calls, HANDLE screen, WORD& attribute);

// Every cell of the buffer a blank in `attribute`, the cursor to 0,0.
void clear_screen(const ConsoleCalls& calls, HANDLE screen, WORD attribute);

// The mode of the key wait, from the mode found.
DWORD key_wait_mode(DWORD found);

// One key from the console `input`, whose mode is `found`; -1 when reading
// fails. Uses the calls' code page for the character's code.
int wait_for_key(const ConsoleCalls& calls, HANDLE input, DWORD found);

// The key's code in the given code page, or kSkip (key_event.hpp).
int code_of_record(const INPUT_RECORD& record, UINT code_page);

}  // namespace tempconv::console::win32
