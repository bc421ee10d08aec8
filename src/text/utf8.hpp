#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvel::utf8 {

// Number of Unicode scalar values in a UTF-8 text (a stray byte counts as one).
std::size_t char_count(std::string_view text);

// The first `count` characters of the text, never splitting a character.
std::string_view first_chars(std::string_view text, std::size_t count);

// The last `count` characters of the text, never splitting a character.
std::string_view last_chars(std::string_view text, std::size_t count);

// Trims ASCII and Unicode whitespace at both ends.
std::string_view trim(std::string_view text);

// One decoded character: its code point (U+FFFD for a stray byte) and its length in bytes.
struct Decoded {
  char32_t code_point;
  std::size_t length;
};

// Decodes the character that starts at byte `pos` (< text.size()); a malformed byte counts as one.
Decoded decode(std::string_view text, std::size_t pos);

// Appends the UTF-8 form of a code point.
void append(std::string& out, char32_t code_point);

}  // namespace corvel::utf8
