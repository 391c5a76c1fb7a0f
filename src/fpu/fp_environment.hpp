// The floating-point settings of the run.
//
// establish_settings() saves the environment found at start, once, and puts
// the unit into the program's settings (the register values below; to
// nearest elsewhere). Subnormal operands take part with their exact value.
// Every condition stays masked, so nothing traps: the error conditions
// (invalid operation, division by zero, overflow) are found by testing the
// flags after the operations that can raise them (error_report.hpp), which
// keeps the point of the test under the program's control.
//
// restore_settings() puts back what was saved; running it twice, or without
// a save, does nothing harmful.
#pragma once

namespace tempconv::fpu {

void establish_settings();
void restore_settings();

// The x87 control word of the settings: bit 12 affine infinity, bits 8-9
// 11 (64-bit significand), bits 10-11 00 (to nearest), bits 0-5 all
// conditions masked.
inline constexpr unsigned short kX87ControlWord = 0x133F;
// The SSE control/status value: all conditions masked, to nearest, FTZ and
// DAZ off.
inline constexpr unsigned kMxcsr = 0x1F80;

}  // namespace tempconv::fpu
