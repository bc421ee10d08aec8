#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace corvel::diff {

// One change between an old and a new text: the bytes [old_begin, old_end) of the old text
// become the bytes [new_begin, new_end) of the new one. Between two hunks (and before the first,
// after the last) both texts are the same.
struct Hunk {
  std::size_t old_begin = 0;
  std::size_t old_end = 0;
  std::size_t new_begin = 0;
  std::size_t new_end = 0;
  // Words (lines, in a line diff) taken out and put in.
  std::size_t removed = 0;
  std::size_t added = 0;

  bool operator==(const Hunk&) const = default;
};

// The changes word by word (see word_tokens). Changes separated only by spaces or punctuation
// are one hunk: "the old cat" -> "a new cat" is one change, not two.
std::vector<Hunk> word_diff(std::string_view old_text, std::string_view new_text);

// The changes line by line, for main.tex and references.bib.
std::vector<Hunk> line_diff(std::string_view old_text, std::string_view new_text);

// The old text with the accepted hunks (accepted[i] for hunks[i]; a missing entry is rejected)
// taken from the new text: every hunk accepted gives the new text, none the old, byte for byte.
std::string apply_hunks(std::string_view old_text, std::string_view new_text,
                        const std::vector<Hunk>& hunks, const std::vector<bool>& accepted);

// Words changed by a hunk: a replaced word counts once.
std::size_t words_changed(const Hunk& hunk);

}  // namespace corvel::diff
