#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace corvel::spelling {

// One word to check: where it is written, bytes [begin, end) of its text, and the word a reader
// sees there (in NFC, accents made from LaTeX commands composed, curly apostrophes straight).
struct WordSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::string word;

  bool operator==(const WordSpan&) const = default;
};

// Words of a text, in text order, after bytes [pos, pos + removed) of it became `inserted` bytes:
// those away from the change move with the text; one the change touched is dropped, since what
// it is now only a check can say.
void follow_change(std::vector<WordSpan>& words, std::size_t pos, std::size_t removed,
                   std::size_t inserted);

}  // namespace corvel::spelling
