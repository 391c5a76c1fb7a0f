#include "app/dialogue.hpp"

#include "app/conversion.hpp"
#include "console/console.hpp"
#include "fpu/trap.hpp"
#include "streams/streams.hpp"

namespace tempconv::app {

using streams::cin;
using streams::cout;

void main() {
  // T and a start at zero, so a read that fails leads to no result text.
  float T = 0.0f;
  float F;
  float C;
  float a = 0.0f;
  float b;
  float c;

  console::clrscr();
  cout << "Enter the temperature=";
  streams::read_real(cin, T);
  cout << "Choose a value 1 or 2=";
  streams::read_real(cin, a);

  // Both conversions, always; each store is followed by the flag test, so an
  // overflow ends the run before any later step takes effect.
  b = nine_times(T);
  fpu::check_traps();
  F = fahrenheit_of(b);
  fpu::check_traps();
  c = minus_thirty_two(T);
  fpu::check_traps();
  C = celsius_of(c);
  fpu::check_traps();

  if (chooses(a, 1)) {
    cout << "Faranheit=" << F;
  } else {
    cout << "";
  }
  if (chooses(a, 2)) {
    cout << "Celsius=" << C;
  } else {
    cout << "";
  }
  (void)console::getch();
}

}  // namespace tempconv::app
