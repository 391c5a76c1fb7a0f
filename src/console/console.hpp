// The text console: clearing the screen and waiting for one key.
//
// The screen is the controlling terminal (/dev/tty), whatever standard output
// is connected to; without one, clrscr does nothing. getch takes one byte
// from handle 0 at the system level, past whatever cin holds.
#pragma once

namespace tempconv::console {

// Takes what the console offers at start. Writes nothing, changes nothing.
void set_up();

// Blanks the whole screen in the attribute in force and homes the cursor.
void clrscr();

// One key, no echo, no Enter: its code 0..255 (0 for a key that sends a
// sequence), or -1 when standard input has ended.
int getch();

}  // namespace tempconv::console
