#include "text/unicode.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include "text/utf8.hpp"

namespace corvel::unicode {

bool is_white_space(char32_t cp) {
  if (cp < 0x80) return cp == ' ' || (cp >= '\t' && cp <= '\r');
  return u_isUWhiteSpace(static_cast<UChar32>(cp));
}

bool is_alphabetic(char32_t cp) {
  if (cp < 0x80) return (cp | 0x20) >= 'a' && (cp | 0x20) <= 'z';
  return u_isUAlphabetic(static_cast<UChar32>(cp));
}

bool is_numeric(char32_t cp) {
  if (cp < 0x80) return cp >= '0' && cp <= '9';
  const auto category = u_charType(static_cast<UChar32>(cp));
  return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER ||
         category == U_OTHER_NUMBER;
}

bool is_alphanumeric(char32_t cp) {
  return is_alphabetic(cp) || is_numeric(cp);
}

void append_lower(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp >= 'A' && cp <= 'Z' ? cp + 0x20 : cp);
    return;
  }
  const auto c = static_cast<UChar32>(cp);
  if (!u_hasBinaryProperty(c, UCHAR_CHANGES_WHEN_LOWERCASED)) {
    utf8::append(out, cp);
    return;
  }
  // Full mapping (root locale) through ICU, which works on UTF-16.
  UChar source[2];
  int32_t source_length = 0;
  U16_APPEND_UNSAFE(source, source_length, c);
  UChar lowered[8];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = u_strToLower(lowered, 8, source, source_length, "", &status);
  if (U_FAILURE(status) || length > 8) {
    utf8::append(out, static_cast<char32_t>(u_tolower(c)));
    return;
  }
  for (int32_t i = 0; i < length;) {
    UChar32 next;
    U16_NEXT_UNSAFE(lowered, i, next);
    utf8::append(out, static_cast<char32_t>(next));
  }
}

std::string to_lower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      out += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + 0x20 : byte);
      ++pos;
      continue;
    }
    const auto [cp, length] = utf8::decode(text, pos);
    if (cp == 0xFFFD && length == 1) {
      out += text[pos];  // keep a stray byte as it is
    } else {
      append_lower(out, cp);
    }
    pos += length;
  }
  return out;
}

}  // namespace corvel::unicode
