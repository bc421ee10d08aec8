#include "privacy/term_masking.hpp"

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace corvel {
namespace {

// Leaves resized elements uninitialised: offsets are always written right after resizing, and
// zero-filling a buffer the size of the text once per masked term is measurable.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  UninitialisedAllocator() = default;
  template <class U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
  template <class U, class... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};
using Offsets = std::vector<std::uint32_t, UninitialisedAllocator<std::uint32_t>>;

constexpr std::uint32_t kInside = std::numeric_limits<std::uint32_t>::max();

bool is_space_byte(unsigned char byte) {
  return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

// Appends the comparison key of `text`: full lower case, final sigma folded to sigma, and every
// whitespace run as one space. When `origin` is given it receives, for each key byte that starts
// a whole character's lowering (or a run's space), the text offset it came from, and kInside for
// the other bytes.
void append_key(std::string_view text, std::string& key, Offsets* origin) {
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
  Offsets origin;  // key.size() + 1 entries
};

// Which byte trigrams may occur in the key: a term with a trigram never seen cannot match, so
// most absent terms cost a few lookups instead of a scan. Only ever grows, so it stays a
// superset as placeholders are inserted.
class TrigramFilter {
 public:
  void add(std::string_view key, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i + 3 <= to && i + 3 <= key.size(); ++i) seen_.set(slot(key, i));
  }
  bool may_contain(std::string_view pattern) const {
    for (std::size_t i = 0; i + 3 <= pattern.size(); ++i) {
      if (!seen_.test(slot(pattern, i))) return false;
    }
    return true;
  }

 private:
  static constexpr int kBits = 18;
  static std::size_t slot(std::string_view text, std::size_t i) {
    const std::uint32_t gram =
        static_cast<std::uint32_t>(static_cast<unsigned char>(text[i])) |
        static_cast<std::uint32_t>(static_cast<unsigned char>(text[i + 1])) << 8 |
        static_cast<std::uint32_t>(static_cast<unsigned char>(text[i + 2])) << 16;
    return (gram * 2654435761u) >> (32 - kBits);
  }
  std::bitset<std::size_t{1} << kBits> seen_;
};

// Start positions in the key of the non-overlapping, leftmost matches that cover whole
// characters of the text.
std::vector<std::size_t> find_matches(const Working& working, std::string_view pattern) {
  std::vector<std::size_t> matches;
  const std::string_view key = working.key;
  const std::boyer_moore_horspool_searcher searcher(pattern.begin(), pattern.end());
  std::size_t from = 0;
  while (from + pattern.size() <= key.size()) {
    const auto hit =
        std::search(key.begin() + static_cast<std::ptrdiff_t>(from), key.end(), searcher);
    if (hit == key.end()) break;
    const auto found = static_cast<std::size_t>(hit - key.begin());
    if (working.origin[found] != kInside && working.origin[found + pattern.size()] != kInside) {
      matches.push_back(found);
      from = found + pattern.size();
    } else {
      from = found + 1;
    }
  }
  return matches;
}

// Replaces the matches and records the trigrams around each inserted placeholder.
// `next` is a spare whose buffers are reused from one term to the next.
void replace_matches(Working& working, Working& next, const std::vector<std::size_t>& matches,
                     std::size_t pattern_size, std::string_view placeholder,
                     TrigramFilter& filter) {
  next.text.clear();
  next.key.clear();
  next.origin.clear();
  next.text.reserve(working.text.size() + matches.size() * placeholder.size());
  next.key.reserve(working.key.size() + matches.size() * placeholder.size());
  next.origin.reserve(working.origin.size() + matches.size() * placeholder.size());
  std::string lowered_placeholder;
  append_key(placeholder, lowered_placeholder, nullptr);

  std::vector<std::size_t> inserted;
  std::size_t key_pos = 0;
  std::size_t text_pos = 0;
  auto copy_until = [&](std::size_t key_end) {
    const std::size_t text_end = working.origin[key_end];
    next.text.append(working.text, text_pos, text_end - text_pos);
    next.key.append(working.key, key_pos, key_end - key_pos);
    const auto shift =
        static_cast<std::int64_t>(next.text.size()) - static_cast<std::int64_t>(text_end);
    const std::size_t out = next.origin.size();
    next.origin.resize(out + (key_end - key_pos));
    const std::uint32_t* from = working.origin.data() + key_pos;
    std::uint32_t* to = next.origin.data() + out;
    const auto delta = static_cast<std::uint32_t>(shift);  // modular: adds a negative shift too
    for (std::size_t i = 0; i < key_end - key_pos; ++i) {
      to[i] = from[i] == kInside ? kInside : from[i] + delta;
    }
  };
  for (const std::size_t match : matches) {
    copy_until(match);
    const auto at = static_cast<std::uint32_t>(next.text.size());
    next.text += placeholder;
    next.key += lowered_placeholder;
    inserted.push_back(next.key.size() - lowered_placeholder.size());
    for (std::size_t i = 0; i < placeholder.size(); ++i) {
      next.origin.push_back(at + static_cast<std::uint32_t>(i));
    }
    key_pos = match + pattern_size;
    text_pos = working.origin[key_pos];
  }
  copy_until(working.key.size());
  next.origin.push_back(static_cast<std::uint32_t>(next.text.size()));
  for (const std::size_t at : inserted) {
    filter.add(next.key, at < 2 ? 0 : at - 2, at + lowered_placeholder.size() + 2);
  }
  std::swap(working, next);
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
  auto filter = std::make_unique<TrigramFilter>();
  filter->add(working.key, 0, working.key.size());

  Working spare;
  std::string pattern;
  for (const MaskingTerm& term : terms) {
    pattern.clear();
    append_key(term.text, pattern, nullptr);
    if (pattern.empty() || !filter->may_contain(pattern)) continue;
    const std::vector<std::size_t> matches = find_matches(working, pattern);
    if (matches.empty()) continue;
    replace_matches(working, spare, matches, pattern.size(), term.placeholder, *filter);
    result.masked_items.push_back(term.text + " -> " + term.placeholder);
  }
  result.text = std::move(working.text);
  return result;
}

}  // namespace corvel
