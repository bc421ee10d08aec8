#pragma once

#include <string>
#include <string_view>

namespace corvel::utf8 {

// True when the bytes are well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool is_valid(std::string_view bytes);

// Appends the bytes to `out` as UTF-8, each maximal ill-formed subsequence replaced by U+FFFD.
void append_repaired(std::string& out, std::string_view bytes);

std::string repaired(std::string_view bytes);

}  // namespace corvel::utf8
