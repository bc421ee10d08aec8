/*
 * Classifies code points and maps case and normalization for UTF-8 text, answering ASCII inline
 * and handing other code points to ICU. Whole-text transforms convert to UTF-16 and run one ICU
 * call through a helper that retries once with the size ICU asks for. They then convert back to
 * UTF-8. A failed step returns the input unchanged, or, in fold_case, falls back to to_lower.
 */
#include "text/unicode.hpp"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <vector>

#include "text/utf8.hpp"

namespace corvel::unicode {

bool is_white_space(char32_t cp) {
  // ASCII whitespace is the space plus tab through carriage return (9 to 13).
  if (cp < 0x80) return cp == ' ' || (cp >= '\t' && cp <= '\r');
  return u_isUWhiteSpace(static_cast<UChar32>(cp));
}

bool is_alphabetic(char32_t cp) {
  // Setting bit 0x20 maps 'A'-'Z' onto 'a'-'z', so one range test covers both cases.
  if (cp < 0x80) return (cp | 0x20) >= 'a' && (cp | 0x20) <= 'z';
  return u_isUAlphabetic(static_cast<UChar32>(cp));
}

bool is_numeric(char32_t cp) {
  if (cp < 0x80) return cp >= '0' && cp <= '9';
  const auto category = u_charType(static_cast<UChar32>(cp));
  return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER ||
         category == U_OTHER_NUMBER;
}

bool is_mark(char32_t cp) {
  // No combining mark lies below U+0300, so ASCII and Latin-1 skip the ICU lookup.
  if (cp < 0x300) return false;
  const auto category = u_charType(static_cast<UChar32>(cp));
  return category == U_NON_SPACING_MARK || category == U_COMBINING_SPACING_MARK ||
         category == U_ENCLOSING_MARK;
}

bool is_emoji_presentation(char32_t code_point) {
  return u_hasBinaryProperty(static_cast<UChar32>(code_point), UCHAR_EMOJI_PRESENTATION) != 0;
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
  // A character with no lower-case mapping is appended untouched, skipping the UTF-16 round trip.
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
  // When the full mapping fails or needs more than eight units, the simple one-to-one lower-case
  // mapping is used instead.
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
    // A real U+FFFD is three bytes long, so length 1 marks a stray byte, which is copied as it is
    // instead of becoming U+FFFD.
    if (cp == 0xFFFD && length == 1) {
      out += text[pos];  // keep a stray byte as it is
    } else {
      append_lower(out, cp);
    }
    pos += length;
  }
  return out;
}

namespace {

std::vector<UChar> to_utf16(std::string_view text, bool& ok) {
  // UTF-16 never needs more units than UTF-8 has bytes, so the size plus one is enough room.
  std::vector<UChar> out(text.size() + 1);
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                static_cast<int32_t>(text.size()), &status);
  ok = U_SUCCESS(status);
  out.resize(ok ? static_cast<std::size_t>(length) : 0);
  return out;
}

std::string to_utf8(const std::vector<UChar>& text) {
  // Each UTF-16 unit yields at most three UTF-8 bytes; a surrogate pair, which is two units,
  // yields four.
  std::string out(text.size() * 3, '\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
              static_cast<int32_t>(text.size()), &status);
  out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
  return out;
}

// Runs one ICU transformation that may grow its text, retrying with the size it asks for.
template <class Transform>
std::vector<UChar> transformed(const std::vector<UChar>& source, Transform transform) {
  // Twice the size plus eight is a first guess. On overflow ICU reports the length it needs, and
  // the buffer is resized to that for the second try. If both tries fail, the source comes back
  // untransformed.
  std::vector<UChar> out(source.size() * 2 + 8);
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = transform(out.data(), static_cast<int32_t>(out.size()), source.data(),
                                     static_cast<int32_t>(source.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(static_cast<std::size_t>(length));
      continue;
    }
    if (U_FAILURE(status)) break;
    out.resize(static_cast<std::size_t>(length));
    return out;
  }
  return source;
}

}  // namespace

std::string to_nfc(std::string_view text) {
  // Pure ASCII is already in NFC, so it is copied without conversion.
  if (utf8::skip_ascii(text, 0) == text.size()) return std::string(text);
  bool ok = false;
  const auto wide = to_utf16(text, ok);
  if (!ok) return std::string(text);
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
  if (U_FAILURE(status)) return std::string(text);
  return to_utf8(transformed(wide, [nfc](UChar* out, int32_t capacity, const UChar* in,
                                         int32_t length, UErrorCode* error) {
    return unorm2_normalize(nfc, in, length, out, capacity, error);
  }));
}

std::string fold_case(std::string_view text) {
  bool ok = false;
  const auto wide = to_utf16(to_nfc(text), ok);
  if (!ok) return to_lower(text);
  const auto folded = transformed(
      wide, [](UChar* out, int32_t capacity, const UChar* in, int32_t length, UErrorCode* error) {
        return u_strFoldCase(out, capacity, in, length, U_FOLD_CASE_DEFAULT, error);
      });
  // Case folding can produce a composable sequence, so the folded text is normalized again.
  return to_nfc(to_utf8(folded));
}

}  // namespace corvel::unicode
