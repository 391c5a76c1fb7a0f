// TEMPCONV_ASSERT: the internal preconditions of the program (table
// indices, buffer bounds, results that an earlier step guarantees), checked
// where they are relied on.
//
// The checks are on in builds without NDEBUG (Debug) and wherever the build
// defines TEMPCONV_ASSERTIONS=1: the sanitizer build and the fuzz build do,
// since their RelWithDebInfo flags define NDEBUG. In the optimised program
// they compile to nothing, and the condition is not evaluated (it is only
// named, so that its variables count as used).
//
//   TEMPCONV_ASSERT(x.significand != 0);   // line 279 of src/fpu/extended_soft.cpp
// on failure writes, on handle 2, the file as the build names it:
//   tempconv: internal check failed: ./src/fpu/extended_soft.cpp:279: x.significand != 0
// and then calls abort(), which ends the run with SIGABRT.
#pragma once

#if !defined(TEMPCONV_ASSERTIONS)
#if defined(NDEBUG)
#define TEMPCONV_ASSERTIONS 0
#else
#define TEMPCONV_ASSERTIONS 1
#endif
#endif

namespace tempconv::sys {

// Writes the line above with write_all and aborts. Allocates nothing.
[[noreturn]] void assertion_failed(const char* condition, const char* file, int line) noexcept;

}  // namespace tempconv::sys

#if TEMPCONV_ASSERTIONS
#define TEMPCONV_ASSERT(condition) \
  ((condition) ? static_cast<void>(0) : ::tempconv::sys::assertion_failed(#condition, __FILE__, __LINE__))
#else
#define TEMPCONV_ASSERT(condition) static_cast<void>(sizeof(!(condition)))
#endif
