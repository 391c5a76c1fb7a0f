// The x87 type's out-of-line paths: truncation under a switched control
// word, the flags through <cfenv>, and clear().
#include "fpu/extended_x87.hpp"

#include <cfenv>

namespace tempconv::fpu {

std::uint32_t X87Extended::truncate_by_control_word() const {
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(v_));
}

unsigned X87Extended::raised_by_library() {
  std::uint16_t status;
  asm volatile("fnstsw %0" : "=m"(status)::"memory");
  const auto sse = static_cast<unsigned>(std::fetestexcept(kSseConditions));
  return (status | sse) & kAllConditions & ~kStackFault;
}

void X87Extended::clear() { std::feclearexcept(FE_ALL_EXCEPT); }

}  // namespace tempconv::fpu
