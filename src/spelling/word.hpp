#pragma once

#include <cstddef>
#include <string>

namespace corvel::spelling {

// One word to check: where it is written, bytes [begin, end) of its text, and the word a reader
// sees there (in NFC, accents made from LaTeX commands composed, curly apostrophes straight).
struct WordSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::string word;

  bool operator==(const WordSpan&) const = default;
};

}  // namespace corvel::spelling
