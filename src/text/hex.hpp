#pragma once

#include <cstddef>
#include <string_view>

namespace corvel::text {

// The hexadecimal digits a text starts with, read as a code point: how many there were and their
// value, stopping before a digit that would take it past U+10FFFF.
struct LeadingHex {
  char32_t value = 0;
  std::size_t digits = 0;
};

LeadingHex leading_hex(std::string_view text);

}  // namespace corvel::text
