/*
 * Moves word spans along with an edit of their text, dropping those the edit reaches and shifting
 * those after it.
 */
#include "spelling/word.hpp"

#include <algorithm>

namespace corvel::spelling {

void follow_change(std::vector<WordSpan>& words, std::size_t pos, std::size_t removed,
                   std::size_t inserted) {
  const std::size_t end = pos + removed;
  // Adjacent spans count as touched: with pos 10, the span [5,10) is dropped, since typing there
  // extends it.
  std::erase_if(words, [&](const WordSpan& word) { return word.end >= pos && word.begin <= end; });
  for (WordSpan& word : words) {
    if (word.begin > end) {
      word.begin = word.begin - removed + inserted;
      word.end = word.end - removed + inserted;
    }
  }
}

}  // namespace corvel::spelling
