// The wasm32 test build only: emscripten's C++ library (libc++ 13) has no
// std::bit_cast, which the tests use to name values by their bits. This
// header, included before each test source there, supplies it from the
// compiler's builtin; the program itself uses fpu/bit_cast.hpp.
#pragma once

#include <version>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From), "bit_cast between types of different sizes");
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
