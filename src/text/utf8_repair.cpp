/*
 * Validates and repairs UTF-8 under the same strict rules, counting the continuation bytes each
 * lead needs. is_valid and append_repaired skip ASCII eight bytes at a time and check only
 * sequences that start at non-ASCII bytes. append_repaired copies each clean stretch in one append
 * and writes one U+FFFD for each maximal invalid prefix. repaired wraps it with a pre-reserved
 * string.
 */
#include "text/utf8_repair.hpp"

#include <cstdint>
#include <cstring>

namespace corvel::utf8 {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

std::size_t valid_sequence_length(std::string_view s, std::size_t pos, std::size_t& bad) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[pos + i]); };
  const unsigned char lead = byte(0);
  std::size_t need = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    bad = 1;
    return 0;
  }
  for (std::size_t i = 1; i <= need; ++i) {
    // A sequence cut off by the end is one bad run of all the bytes it has; a final lone F0 90
    // gives bad 2.
    if (pos + i >= s.size()) {
      bad = i;
      return 0;
    }
    const unsigned char next = byte(i);
    const unsigned char lo = i == 1 ? low : 0x80;
    const unsigned char hi = i == 1 ? high : 0xBF;
    if (next < lo || next > hi) {
      bad = i;
      return 0;
    }
  }
  // The continuation bytes plus the lead: 3 for E2 82 AC.
  return need + 1;
}

namespace {

// Index of the first byte at or after `pos` that is not ASCII.
std::size_t skip_ascii(std::string_view s, std::size_t pos) {
  while (pos + 8 <= s.size()) {
    std::uint64_t word;
    std::memcpy(&word, s.data() + pos, 8);
    if (word & 0x8080808080808080ULL) break;
    pos += 8;
  }
  while (pos < s.size() && static_cast<unsigned char>(s[pos]) < 0x80) ++pos;
  return pos;
}

}  // namespace

bool is_valid(std::string_view bytes) {
  std::size_t pos = 0;
  while ((pos = skip_ascii(bytes, pos)) < bytes.size()) {
    std::size_t bad = 0;
    const std::size_t length = valid_sequence_length(bytes, pos, bad);
    if (length == 0) return false;
    pos += length;
  }
  return true;
}

void append_repaired(std::string& out, std::string_view bytes) {
  std::size_t pos = 0;
  std::size_t clean_from = 0;
  while ((pos = skip_ascii(bytes, pos)) < bytes.size()) {
    std::size_t bad = 0;
    const std::size_t length = valid_sequence_length(bytes, pos, bad);
    if (length != 0) {
      pos += length;
      continue;
    }
    out.append(bytes.substr(clean_from, pos - clean_from));
    out.append(kReplacement);
    // Skips only the invalid prefix, so the byte that broke it is checked next as the start of a
    // new sequence or as ASCII.
    pos += bad;
    clean_from = pos;
  }
  out.append(bytes.substr(clean_from));
}

std::string repaired(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  append_repaired(out, bytes);
  return out;
}

}  // namespace corvel::utf8
