// The text console: clearing the screen and waiting for one key.
//
// The screen is the controlling terminal (/dev/tty), whatever standard output
// is connected to. A terminal window has no fixed text mode: the erase it is
// sent blanks every cell of its current size in the attribute in force, so
// at start only the terminal itself is looked up, writing nothing.
//
//   tempconv              clears the window, prompts appear at its top-left
//   tempconv > out.txt    clears the window; out.txt holds no clearing byte
//   tempconv &            stops before the clear until `fg`, then clears
//   tempconv > out &      (or with SIGTTOU ignored) in the background: leaves
//                         the screen alone, does not stop for it
//   (no terminal: CI, a daemon, setsid)   clrscr does nothing
//   TERM=dumb tempconv    clrscr does nothing (such a terminal cannot erase)
//
// The terminal's descriptor is 3 or above and close-on-exec, so a closed
// standard handle stays closed.
//
// getch takes one key from handle 0 at the system level, past whatever cin
// holds; bytes that came from the terminal in one block with cin's last
// line (typed ahead under a shell's line editor) are the first keys. On a
// terminal (the controlling one or any other) it enters raw mode (no
// echo, line editing or signal keys) for the wait only, with bracketed
// paste on the controlling terminal, and puts the mode found back on every
// way out: its return, and any signal arriving during the wait whose
// default action ends the process (then the process ends by that signal
// as it would have). Job control works as in full-screen programs: SIGTSTP
// gives the mode back and stops; SIGCONT (after any stop) enters raw mode
// again when the run is back in the foreground. The mode is never changed
// from the background, so a stopped run that is killed ends at once.
#pragma once

namespace tempconv::console {

// Looks up the controlling terminal. Writes nothing, changes nothing.
void set_up();

// Blanks the whole screen in the attribute in force and homes the cursor
// (ESC [ H, ESC [ 2 J, CR): no attribute reset, nothing to standard output.
void clrscr();

// One key, no echo, no Enter. Returns its code 0..255:
//   'a' -> 97, Enter -> 13, Ctrl-C -> 3 (no SIGINT), Ctrl-Z -> 26, lone Esc -> 27,
//   a key that sends several bytes (cursor keys, F1, ESC [ A, é in UTF-8) -> 0,
//   with the rest of that key read so that none of it reaches the shell.
// A key typed ahead is taken first. When handle 0 is not a terminal: its
// next byte, or -1 at once at its end (or on a failed read).
int getch();

}  // namespace tempconv::console
