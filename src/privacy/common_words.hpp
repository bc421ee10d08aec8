#pragma once

#include <string_view>

namespace corvel {

// Whether a lower-case word is a common English word, of the kind names of institutions are
// made of ("university", "national", "centre") or that starts a sentence: such words in a term
// name nobody on their own.
bool is_common_word(std::string_view lower);

}  // namespace corvel
