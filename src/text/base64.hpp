#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvel::base64 {

// The standard base64 alphabet with "=" padding.
std::string encode(std::string_view bytes);

// The bytes of a standard base64 text; nullopt for any other character, a length that is not a
// multiple of four, or padding anywhere but at the very end.
std::optional<std::string> decode(std::string_view text);

}  // namespace corvel::base64
