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

// Whether a byte continues a character rather than starting one.
inline bool is_continuation(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// decode() past its ASCII shortcut.
Decoded decode_multibyte(std::string_view text, std::size_t pos);

// Decodes the character that starts at byte `pos` (< text.size()); a malformed byte counts as one.
// Inline for ASCII, which most of a text is, so that scanning loops need no shortcut of their own.
inline Decoded decode(std::string_view text, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) return {lead, 1};
  return decode_multibyte(text, pos);
}

// The first byte at or after `pos` that is not ASCII, or the text's size. Eight bytes at a time:
// scanners that look at other characters only pass over plain prose at memory speed.
std::size_t skip_ascii(std::string_view text, std::size_t pos);

// Appends the UTF-8 form of a code point.
void append(std::string& out, char32_t code_point);

}  // namespace corvel::utf8
