// The object representation of one type read as another of the same size
// (a float's bits as an integer and back), as std::bit_cast does. The
// compiler's builtin serves every C++ library the program is built with,
// including those (emscripten's libc++ 13) that lack std::bit_cast.
#pragma once

namespace tempconv::fpu {

template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From), "bit_cast between types of different sizes");
  return __builtin_bit_cast(To, from);
}

}  // namespace tempconv::fpu
