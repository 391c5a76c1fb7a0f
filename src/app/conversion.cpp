// The dialogue's arithmetic (conversion.hpp) over the program's fpu::Extended.
#include "app/conversion.hpp"

#include "fpu/extended.hpp"

namespace tempconv::app {

using fpu::Extended;
using Steps = ConversionSteps<Extended>;

float nine_times(float T) { return Steps::nine_times(T); }
float fahrenheit_of(float b) { return Steps::fahrenheit_of(b); }
float minus_thirty_two(float T) { return Steps::minus_thirty_two(T); }
float celsius_of(float c) { return Steps::celsius_of(c); }

// The choice is widened, not rounded to a whole number, so 1.5 equals neither 1 nor 2, and a
// choice left at 0 by a failed read selects neither result.
bool chooses(float a, unsigned choice) { return Extended::widen(a) == Extended::from_uint(choice); }

}  // namespace tempconv::app
