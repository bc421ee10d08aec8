#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "spelling/word.hpp"

namespace corvel::spelling {

// Gathers the characters of one word at a time as a scanner passes them, and hands finished
// words on. Letters, combining marks and digits join a word; an apostrophe joins it only between
// letters ("don't", not "researchers'"); anything else ends it. A word holding a digit ("H2O",
// "x86") or of one letter (a variable) is never handed on.
class WordBuilder {
 public:
  explicit WordBuilder(std::vector<WordSpan>& out) : out_(out) {}

  // One character of the text, bytes [pos, pos + length); joins the word or ends it.
  void character(char32_t code_point, std::size_t pos, std::size_t length);
  // Text that joins the word as `letters` for bytes [pos, end) (an accent command "\"o").
  void letters(std::string_view letters, std::size_t pos, std::size_t end);
  // Ends the word under way, if any.
  void finish();
  bool in_word() const { return !word_.empty(); }

 private:
  // A letter at `pos` goes on: starts the word, or takes in the apostrophe held before it.
  void start_piece(std::size_t pos);

  std::vector<WordSpan>& out_;
  std::string word_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::size_t characters_ = 0;
  bool digit_ = false;
  bool apostrophe_ = false;
  bool ascii_ = true;  // nothing to compose: the word is its own NFC form
};

}  // namespace corvel::spelling
