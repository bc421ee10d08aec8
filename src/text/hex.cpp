/*
 * Parses a text's leading hexadecimal digits into a code point value, one digit at a time.
 */
#include "text/hex.hpp"

namespace corvel::text {

LeadingHex leading_hex(std::string_view text) {
  LeadingHex hex;
  for (const char raw : text) {
    const char c = static_cast<char>(raw | 0x20);
    char32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<char32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<char32_t>(c - 'a' + 10);
    } else {
      break;
    }
    // Stops before a digit that would pass U+10FFFF: "110000" keeps 5 digits and the value
    // 0x11000.
    if (hex.value * 16 + digit > 0x10FFFF) break;
    hex.value = hex.value * 16 + digit;
    ++hex.digits;
  }
  return hex;
}

}  // namespace corvel::text
