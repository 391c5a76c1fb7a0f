#include "app/conversion.hpp"

#include "fpu/extended.hpp"

namespace tempconv::app {

using fpu::Extended;

namespace {
Extended constant(unsigned k) { return Extended::from_uint(k); }
}  // namespace

float nine_times(float T) { return (constant(9) * Extended::widen(T)).to_float(); }

float fahrenheit_of(float b) {
  const Extended quotient = Extended::widen(b) / constant(5);
  return (quotient + constant(32)).to_float();
}

float minus_thirty_two(float T) { return (Extended::widen(T) - constant(32)).to_float(); }

float celsius_of(float c) {
  const Extended product = Extended::widen(c) * constant(5);
  return (product / constant(9)).to_float();
}

bool chooses(float a, unsigned choice) { return Extended::widen(a) == constant(choice); }

}  // namespace tempconv::app
