// For the system calls a test sets itself up with, which have no way round
// a failure: the test stops there, with the call and the reason.
#pragma once

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace tempconv::testing {

// Throws std::runtime_error "<what>: <errno's text>" unless `ok`.
inline void must(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

}  // namespace tempconv::testing
