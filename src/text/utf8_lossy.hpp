#pragma once

#include <string>
#include <string_view>

namespace corvel::utf8 {

// The bytes as valid UTF-8: every maximal invalid subsequence becomes one U+FFFD.
std::string to_valid(std::string_view bytes);

}  // namespace corvel::utf8
