/*
 * Decodes, counts, cuts, trims and encodes UTF-8 while tolerating malformed input. A lead byte
 * whose sequence is cut short or lacks its continuation bytes is read as that single byte,
 * standing for U+FFFD. The length and decode helpers serve every scan here, and ASCII runs are
 * passed over eight bytes at a time.
 */
#include "text/utf8.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "text/utf8_steps.hpp"

namespace corvel::utf8 {
namespace {

// Length in bytes of the character that starts at `pos`; a malformed byte counts as one.
std::size_t char_length_at(std::string_view text, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  // Only the lead byte sets the length; a continuation byte 0x80-0xBF in lead position counts as
  // one.
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  // A sequence cut off by the text's end counts as its lead byte alone.
  if (pos + length > text.size()) return 1;
  for (std::size_t i = 1; i < length; ++i) {
    if (!is_continuation(text[pos + i])) return 1;
  }
  return length;
}

char32_t decode_at(std::string_view text, std::size_t pos, std::size_t length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  switch (length) {
    case 2:
      // C3 A9 gives (0x03 << 6) | 0x29, which is U+00E9.
      return char32_t((byte(0) & 0x1F) << 6 | (byte(1) & 0x3F));
    case 3:
      return char32_t((byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F));
    case 4:
      return char32_t((byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 |
                      (byte(3) & 0x3F));
    default:
      // Reached for ASCII and for any byte that char_length_at rejected.
      return byte(0) < 0x80 ? char32_t(byte(0)) : char32_t(0xFFFD);
  }
}

}  // namespace

Decoded decode_multibyte(std::string_view text, std::size_t pos) {
  const std::size_t length = char_length_at(text, pos);
  return {decode_at(text, pos, length), length};
}

void append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // U+00E9 becomes 0xC3 0xA9.
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::size_t skip_ascii(std::string_view text, std::size_t pos) {
  const std::size_t size = text.size();
  for (; pos + 8 <= size; pos += 8) {
    std::uint64_t block;
    // memcpy reads the eight bytes without an unaligned load, and the mask tests every byte's high
    // bit at once.
    std::memcpy(&block, text.data() + pos, 8);
    if ((block & 0x8080808080808080ull) != 0) break;
  }
  while (pos < size && static_cast<unsigned char>(text[pos]) < 0x80) ++pos;
  return pos;
}

std::size_t char_count(std::string_view text) {
  std::size_t count = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // ASCII runs at once: the common case in research prose.
    const std::size_t ascii_end = skip_ascii(text, pos);
    count += ascii_end - pos;
    pos = ascii_end;
    if (pos == text.size()) break;
    // A non-ASCII character counts as one, whatever its byte length.
    pos += char_length_at(text, pos);
    ++count;
  }
  return count;
}

std::string_view first_chars(std::string_view text, std::size_t count) {
  std::size_t pos = 0;
  for (std::size_t taken = 0; taken < count && pos < text.size(); ++taken) {
    pos += char_length_at(text, pos);
  }
  return text.substr(0, pos);
}

std::string_view last_chars(std::string_view text, std::size_t count) {
  // Counts all the characters first, then walks forward past total minus count of them. For
  // "héllo" with count 2 it skips h, é and l and returns "lo".
  const std::size_t total = char_count(text);
  if (count >= total) return text;
  std::size_t pos = 0;
  for (std::size_t skipped = 0; skipped < total - count; ++skipped) {
    pos += char_length_at(text, pos);
  }
  return text.substr(pos);
}

std::string_view trim(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t length = char_length_at(text, begin);
    // A stray byte decodes to U+FFFD, which is not whitespace, so it ends the leading run.
    if (!u_isUWhiteSpace(static_cast<UChar32>(decode_at(text, begin, length)))) break;
    begin += length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Bounded at `end`, so a malformed tail reads as its last byte alone.
    const std::string_view head = text.substr(0, end);
    // Clamped at begin, so end never moves below where the leading trim stopped.
    const std::size_t start = std::max(begin, previous_boundary(head, end));
    if (!u_isUWhiteSpace(static_cast<UChar32>(decode(head, start).code_point))) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

}  // namespace corvel::utf8
