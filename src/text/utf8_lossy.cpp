/*
 * Converts arbitrary bytes to valid UTF-8. Each non-ASCII sequence is checked against strict
 * per-lead byte ranges, and each invalid prefix is replaced by one U+FFFD. Valid bytes are copied
 * in runs rather than one at a time.
 */
#include "text/utf8_lossy.hpp"

namespace corvel::utf8 {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

std::size_t valid_sequence_length(std::string_view text, std::size_t pos, std::size_t& bad) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  // C0, C1 and F5-FF never start a valid sequence. E0, ED, F0 and F4 narrow the second byte to
  // exclude overlong forms, surrogates and code points past U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    bad = 1;
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char lo = i == 1 ? low : 0x80;
    const unsigned char hi = i == 1 ? high : 0xBF;
    if (pos + i >= text.size() || byte(i) < lo || byte(i) > hi) {
      // bad counts the lead and the continuation bytes accepted so far. E2 82 followed by 'A'
      // gives 2, so 'A' is examined afresh as ASCII.
      bad = i;
      return 0;
    }
  }
  return length;
}

std::string to_valid(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t run_start = 0;  // valid bytes are copied in runs, not one by one
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
      ++pos;
      continue;
    }
    std::size_t bad = 0;
    const std::size_t length = valid_sequence_length(bytes, pos, bad);
    if (length > 0) {
      pos += length;
      continue;
    }
    out.append(bytes.substr(run_start, pos - run_start));
    out.append(kReplacement);
    pos += bad;
    run_start = pos;
  }
  out.append(bytes.substr(run_start));
  return out;
}

}  // namespace corvel::utf8
