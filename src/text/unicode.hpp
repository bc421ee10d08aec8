#pragma once

#include <string>
#include <string_view>

namespace corvel::unicode {

// Unicode White_Space property.
bool is_white_space(char32_t code_point);

// Unicode Alphabetic property.
bool is_alphabetic(char32_t code_point);

// General categories Nd, Nl and No.
bool is_numeric(char32_t code_point);

// General categories Mn, Mc and Me: combining marks, as in a decomposed (NFD) accent.
bool is_mark(char32_t code_point);

// Unicode Emoji_Presentation property: shown as a colour picture unless asked otherwise.
bool is_emoji_presentation(char32_t code_point);

// Alphabetic or numeric, as above.
bool is_alphanumeric(char32_t code_point);

// Appends the full lower-case mapping of one character (U+0130 becomes two code points).
void append_lower(std::string& out, char32_t code_point);

// The full lower-case mapping of a UTF-8 text, character by character.
std::string to_lower(std::string_view text);

// The text in Normalization Form C (composed), as a file system that normalizes would store it;
// a text that is not valid UTF-8 comes back unchanged.
std::string to_nfc(std::string_view text);

// Full case folding of a text in NFC: two names that differ only in case fold to the same text.
std::string fold_case(std::string_view text);

}  // namespace corvel::unicode
