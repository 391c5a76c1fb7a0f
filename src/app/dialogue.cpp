// The conversion dialogue of dialogue.hpp, step by step.
#include "app/dialogue.hpp"

#include "app/conversion.hpp"
#include "console/console.hpp"
#include "fpu/error_report.hpp"
#include "streams/read_real.hpp"
#include "streams/streams.hpp"

namespace tempconv::app {

void main() {
  console::clrscr();
  converse(streams::cin, streams::cout);
  (void)console::getch();
}

void converse(streams::InStream& in, streams::OutStream& out) {
  // T and a start at zero, so a read that fails leads to no result text.
  float T = 0.0f;
  float F;
  float C;
  float a = 0.0f;
  float b;
  float c;

  out << "Enter the temperature=";
  streams::read_real(in, T);
  out << "Choose a value 1 or 2=";
  streams::read_real(in, a);

  // Both conversions, always; each store is followed by the flag test, so an
  // overflow ends the run before any later step takes effect.
  b = nine_times(T);
  fpu::check_error_flags();
  F = fahrenheit_of(b);
  fpu::check_error_flags();
  c = minus_thirty_two(T);
  fpu::check_error_flags();
  C = celsius_of(c);
  fpu::check_error_flags();

  // Each else branch inserts an empty text, as the dialogue this program
  // re-creates does: it shows nothing, and on a unit-buffered stream it is
  // one more flush, of nothing pending.
  if (chooses(a, 1)) {
    out << "Faranheit=" << F;
  } else {
    out << "";
  }
  if (chooses(a, 2)) {
    out << "Celsius=" << C;
  } else {
    out << "";
  }
}

}  // namespace tempconv::app
