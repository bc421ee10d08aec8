#pragma once

#include <string>
#include <string_view>

namespace corvel::utf8 {

// Length of the well-formed sequence that starts at byte `pos` (1 for ASCII), or 0 when it is
// ill-formed, with `invalid_length` set to the bytes one replacement character stands for.
std::size_t valid_sequence_length(std::string_view text, std::size_t pos,
                                  std::size_t& invalid_length);

// True when the bytes are well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool is_valid(std::string_view bytes);

// Appends the bytes to `out` as UTF-8, each maximal ill-formed subsequence replaced by U+FFFD.
void append_repaired(std::string& out, std::string_view bytes);

std::string repaired(std::string_view bytes);

}  // namespace corvel::utf8
