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

// The same steps over any type that keeps the extended contract
// (fpu/extended_contract.hpp). The functions above are these over
// fpu::Extended; a build of them over the other type (the software one
// beside the x87 unit) must give the same bits and the same conditions.
template <typename E>
struct ConversionSteps {
  static float nine_times(float T) { return (E::from_uint(9) * E::widen(T)).to_float(); }
  static float fahrenheit_of(float b) {
    const E quotient = E::widen(b) / E::from_uint(5);
    return (quotient + E::from_uint(32)).to_float();
  }
  static float minus_thirty_two(float T) { return (E::widen(T) - E::from_uint(32)).to_float(); }
  static float celsius_of(float c) {
    const E product = E::widen(c) * E::from_uint(5);
    return (product / E::from_uint(9)).to_float();
  }
};

}  // namespace tempconv::app
