// fpu::Extended, the extended-precision type of the program: the x87 unit's
// where the build has it, the software one elsewhere (or when the build asks
// for it). Both keep the contract of extended_contract.hpp. All arithmetic of
// reading, writing and converting temperatures goes through `Extended`.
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
