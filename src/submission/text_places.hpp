#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "privacy/sensitive_masking.hpp"
#include "text/line_index.hpp"

namespace corvel {

// Occurrences of whole phrases (not inside a longer word), by the reading rule the masking
// uses, so "our previous~work" and "Our previous\nwork" both count.
std::vector<TermMatch> find_phrases(std::string_view text, std::span<const std::string> phrases);

// Line numbers (from 1) of byte offsets in one text.
class LineNumbers {
 public:
  explicit LineNumbers(std::string_view text) : index_(text) {}
  std::uint64_t at(std::size_t offset) const { return index_.line_of(offset) + 1; }

 private:
  text::LineIndex index_;
};

// The bytes of `text` at [begin, end), on one line and at most `limit` characters long.
std::string excerpt(std::string_view text, std::size_t begin, std::size_t end,
                    std::size_t limit = 80);

}  // namespace corvel
