#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace corvel {

// A text as a reader sees it, for matching: canonical decomposition (NFD), full case folding
// (the dotted and dotless Turkish i fold to i), hyphen-like dashes as "-", every run of white
// space, LaTeX spacing (~ \, \  \; \: \quad \nobreakspace ...), line breaks and invisible
// characters as one space, and a discretionary hyphen (\- or a soft hyphen) inside a word dropped.
struct ReadingKey {
  static constexpr std::uint32_t kInside = std::numeric_limits<std::uint32_t>::max();

  std::string key;
  // key.size() + 1 entries: for a key byte that starts a character's (or a space run's) key, the
  // text offset it came from; kInside for the other bytes. A match may only start and end where
  // this is not kInside, so it always covers whole characters of the text.
  std::vector<std::uint32_t> origin;
  // key.size() + 1 entries: where in the text the key before this position ends, so a match
  // that ends where a dropped soft hyphen follows does not take the hyphen with it; kInside
  // where origin is.
  std::vector<std::uint32_t> ends;
};

ReadingKey build_reading_key(std::string_view text);

// The key alone, for a term or a word.
std::string reading_key_of(std::string_view text);

}  // namespace corvel
