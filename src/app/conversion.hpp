// The dialogue's arithmetic, one assignment per function: the operations of
// each run in extended precision and the result is rounded once more when it
// is returned into a float, as storing into the variable does.
//
//   T = 37:   b = 333, F = 98.59999847412109375, c = 5, C = 2.77777767181396484375
//   T = -88:  F = -126.40000152587890625 (0xC2FCCCCD); rounding b / 5 to a
//             float first would give 0xC2FCCCCC.
//
// nine_times can overflow (|T| above 0x7DE38E38); the caller tests the flags.
#pragma once

namespace tempconv::app {

float nine_times(float T);        // b = 9 x T
float fahrenheit_of(float b);     // F = (b / 5) + 32
float minus_thirty_two(float T);  // c = T - 32
float celsius_of(float c);        // C = (c x 5) / 9

// Exact comparison of a single-precision choice with a whole number.
bool chooses(float a, unsigned choice);

}  // namespace tempconv::app
