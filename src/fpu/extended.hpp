// The extended-precision type of the program: 64-bit significand, 15-bit
// exponent, every operation rounded to nearest with ties to even.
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
