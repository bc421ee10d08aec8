#include "privacy/term_masking.hpp"

#include <cstdint>
#include <cstring>
#include <limits>

#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace corvel {
namespace {

constexpr std::uint32_t kInside = std::numeric_limits<std::uint32_t>::max();

bool is_space_byte(unsigned char byte) {
  return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

// Appends the comparison key of `text`: full lower case, final sigma folded to sigma, and every
// whitespace run as one space. When `origin` is given it receives, for each key byte that starts
// a whole character's lowering (or a run's space), the text offset it came from, and kInside for
// the other bytes.
void append_key(std::string_view text, std::string& key, std::vector<std::uint32_t>* origin) {
  bool in_space = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    char32_t cp = byte;
    std::size_t length = 1;
    if (byte >= 0x80) {
      const utf8::Decoded decoded = utf8::decode(text, pos);
      cp = decoded.code_point;
      length = decoded.length;
    }
    const bool space = byte < 0x80 ? is_space_byte(byte) : unicode::is_white_space(cp);
    if (space) {
      if (!in_space) {
        if (origin) origin->push_back(static_cast<std::uint32_t>(pos));
        key += ' ';
      }
      in_space = true;
      pos += length;
      continue;
    }
    in_space = false;
    const std::size_t start = key.size();
    if (byte < 0x80) {
      key += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + 0x20 : byte);
    } else if (cp == 0xFFFD && length == 1) {
      key += text[pos];  // a stray byte compares as itself
    } else if (cp == 0x03C2) {
      unicode::append_lower(key, 0x03C3);
    } else {
      unicode::append_lower(key, cp);
    }
    if (origin) {
      origin->push_back(static_cast<std::uint32_t>(pos));
      origin->insert(origin->end(), key.size() - start - 1, kInside);
    }
    pos += length;
  }
  if (origin) origin->push_back(static_cast<std::uint32_t>(text.size()));
}

// The text being masked, its comparison key, and where each key boundary lies in the text.
struct Working {
  std::string text;
  std::string key;
  std::vector<std::uint32_t> origin;  // key.size() + 1 entries
};

// Start positions in the key of the non-overlapping, leftmost matches that cover whole
// characters of the text.
std::vector<std::size_t> find_matches(const Working& working, std::string_view pattern) {
  std::vector<std::size_t> matches;
  const std::string_view key = working.key;
  std::size_t from = 0;
  while (from + pattern.size() <= key.size()) {
    const std::size_t found = key.find(pattern, from);
    if (found == std::string_view::npos) break;
    if (working.origin[found] != kInside && working.origin[found + pattern.size()] != kInside) {
      matches.push_back(found);
      from = found + pattern.size();
    } else {
      from = found + 1;
    }
  }
  return matches;
}

void replace_matches(Working& working, const std::vector<std::size_t>& matches,
                     std::size_t pattern_size, std::string_view placeholder) {
  Working next;
  next.text.reserve(working.text.size() + matches.size() * placeholder.size());
  next.key.reserve(working.key.size() + matches.size() * placeholder.size());
  next.origin.reserve(working.origin.size() + matches.size() * placeholder.size());
  std::string lowered_placeholder;
  append_key(placeholder, lowered_placeholder, nullptr);

  std::size_t key_pos = 0;
  std::size_t text_pos = 0;
  auto copy_until = [&](std::size_t key_end) {
    const std::size_t text_end = working.origin[key_end];
    next.text.append(working.text, text_pos, text_end - text_pos);
    next.key.append(working.key, key_pos, key_end - key_pos);
    const auto shift =
        static_cast<std::int64_t>(next.text.size()) - static_cast<std::int64_t>(text_end);
    for (std::size_t i = key_pos; i < key_end; ++i) {
      const std::uint32_t at = working.origin[i];
      next.origin.push_back(at == kInside ? kInside : static_cast<std::uint32_t>(at + shift));
    }
  };
  for (const std::size_t match : matches) {
    copy_until(match);
    const auto at = static_cast<std::uint32_t>(next.text.size());
    next.text += placeholder;
    next.key += lowered_placeholder;
    for (std::size_t i = 0; i < placeholder.size(); ++i) {
      next.origin.push_back(at + static_cast<std::uint32_t>(i));
    }
    key_pos = match + pattern_size;
    text_pos = working.origin[key_pos];
  }
  copy_until(working.key.size());
  next.origin.push_back(static_cast<std::uint32_t>(next.text.size()));
  working = std::move(next);
}

}  // namespace

MaskedText mask_terms(std::string_view text, const std::vector<MaskingTerm>& terms) {
  MaskedText result;
  if (terms.empty()) {
    result.text = text;
    return result;
  }
  Working working;
  working.text = text;
  working.key.reserve(text.size());
  working.origin.reserve(text.size() + 1);
  append_key(text, working.key, &working.origin);

  std::string pattern;
  for (const MaskingTerm& term : terms) {
    pattern.clear();
    append_key(term.text, pattern, nullptr);
    if (pattern.empty()) continue;
    const std::vector<std::size_t> matches = find_matches(working, pattern);
    if (matches.empty()) continue;
    replace_matches(working, matches, pattern.size(), term.placeholder);
    result.masked_items.push_back(term.text + " -> " + term.placeholder);
  }
  result.text = std::move(working.text);
  return result;
}

}  // namespace corvel
