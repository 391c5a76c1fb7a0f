// The conversion dialogue: clear the screen, ask for a temperature and a
// choice, compute both conversions, write the chosen one, wait for a key.
#pragma once

#include "streams/streams.hpp"

namespace tempconv::app {

// The program's own routine, called once by the process start:
// console::clrscr(), converse(cin, cout), console::getch().
void main();

// The dialogue between the clear and the key wait, over the given streams:
// both prompts and reads, both conversions (each followed by the flag test,
// so an overflow ends the run there), then the chosen result, if any.
//
//   in "37\n1\n"   ->  out "Enter the temperature=Choose a value 1 or 2=Faranheit=98.599998"
//   in "100\n2\n"  ->  out "Enter the temperature=Choose a value 1 or 2=Celsius=37.777779"
//   in "37\n3\n"   ->  out "Enter the temperature=Choose a value 1 or 2="
//
// Nothing more is flushed than the streams' own rules flush: on a stream
// that is not unit-buffered the result stays pending in `out`.
void converse(streams::InStream& in, streams::OutStream& out);

}  // namespace tempconv::app
