// One row of the key tables: what the terminal sends for one key press, and
// what the key wait makes of it. The grammar test, getch on a terminal and
// the program on a terminal each keep their own rows of this one type.
#pragma once

#include <termios.h>

#include <cstddef>
#include <ostream>
#include <string>

namespace tempconv::testing {

struct KeyCase {
  const char* name;                // names the test case
  std::string typed;               // the key's bytes, then perhaps some of the next key
  int code = 0;                    // what the key gives
  std::size_t next_key = 0;        // how many bytes at the end of `typed` belong to the next key
  tcflag_t extra_input_flags = 0;  // set on the terminal before the wait

  // The bytes of the key itself.
  std::size_t length() const { return typed.size() - next_key; }
};

// Named in failure messages by its name, not its bytes.
inline void PrintTo(const KeyCase& key, std::ostream* out) { *out << key.name; }

}  // namespace tempconv::testing
