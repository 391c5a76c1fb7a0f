// What the program writes, as the tests expect it byte for byte. The texts
// are those of support/dialogue_texts.txt, which the CI scripts read too;
// CMake writes them out as the constants of dialogue_texts.inc
// (kFirstPrompt, kSecondPrompt, kFahrenheitLabel, kOverflowReport).
#pragma once

#include <string>

namespace tempconv::testing {

#include "dialogue_texts.inc"

// Both prompts, as a redirected run writes them before the result.
inline const std::string kPrompts = kFirstPrompt + kSecondPrompt;

}  // namespace tempconv::testing
