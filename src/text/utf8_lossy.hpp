#pragma once

#include <string>
#include <string_view>

namespace corvel::utf8 {

// Length of the valid UTF-8 sequence that starts at byte `pos` (1 for ASCII), or 0 when it is
// malformed, with `invalid_length` set to the bytes one replacement character stands for.
std::size_t valid_sequence_length(std::string_view text, std::size_t pos,
                                  std::size_t& invalid_length);

// The bytes as valid UTF-8: every maximal invalid subsequence becomes one U+FFFD.
std::string to_valid(std::string_view bytes);

}  // namespace corvel::utf8
