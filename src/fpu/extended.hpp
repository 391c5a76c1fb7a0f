// fpu::Extended, the extended-precision type of the program: the x87 unit's
// where the build has it, the software one elsewhere (or when the build asks
// for it). Both keep the one contract of extended_contract.hpp: 64-bit
// significand, 15-bit exponent, every operation rounded once, to nearest with
// ties to even, and the x87 unit's conditions.
//
// All arithmetic of reading, writing and converting temperatures goes through
// `Extended`, so each rounding is visible at the call: an operator is one
// rounding to extended, to_float()/to_double() is one rounding to the narrower
// format, and widen() is exact.
#pragma once

#if defined(TEMPCONV_SOFT_EXTENDED) && TEMPCONV_SOFT_EXTENDED
#include "fpu/extended_soft.hpp"
namespace tempconv::fpu {
using Extended = SoftExtended;
}
#else
#include "fpu/extended_x87.hpp"
namespace tempconv::fpu {
using Extended = X87Extended;
}
#endif
