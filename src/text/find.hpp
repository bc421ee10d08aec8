#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace corvel::text {

struct FindOptions {
  bool match_case = false;
  // Only matches with no letter, digit or underscore just before or after them.
  bool whole_word = false;
};

// Bytes [begin, end) of a text.
struct TextRange {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool operator==(const TextRange&) const = default;
};

// Every match of `needle` in `text`, in order and not overlapping. Without match_case, letters
// compare by their simple case folding, character by character. An empty needle matches nothing.
std::vector<TextRange> find_all(std::string_view text, std::string_view needle,
                                FindOptions options);

// The text from the first match's start to the last match's end with every match replaced by
// `replacement`: one change that replaces them all. `matches` must be non-empty and ordered.
std::string replace_matches(std::string_view text, const std::vector<TextRange>& matches,
                            std::string_view replacement);

}  // namespace corvel::text
