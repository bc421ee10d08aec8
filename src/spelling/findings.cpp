/*
 * Picks the scanner for each TextKind, then keeps only the words the Checker rejects and the
 * AcceptedWords set does not hold once case is folded.
 */
#include "spelling/findings.hpp"

#include "spelling/scanners.hpp"
#include "text/unicode.hpp"

namespace corvel::spelling {

void AcceptedWords::add(std::string_view text) {
  if (text.empty()) return;
  folded_.insert(unicode::fold_case(text));
  // Storing the whole text as well as its words lets a phrase match as one entry.
  for (const WordSpan& word : draft_words(text)) folded_.insert(unicode::fold_case(word.word));
}

bool AcceptedWords::accepts(std::string_view word) const {
  // An empty set answers at once without folding the word.
  return !folded_.empty() && folded_.contains(unicode::fold_case(word));
}

std::vector<WordSpan> words_of(std::string_view text, TextKind kind) {
  switch (kind) {
    case TextKind::Draft:
      return draft_words(text);
    case TextKind::Latex:
      return latex_words(text);
    case TextKind::Bibliography:
      return bib_title_words(text);
  }
  // Reached only by a value outside the three kinds, which gets no words.
  return {};
}

std::vector<WordSpan> misspelt_among(std::span<const WordSpan> words, Checker& checker,
                                     const AcceptedWords& accepted) {
  std::vector<WordSpan> found;
  for (const WordSpan& word : words) {
    // The checker is asked first, so its remembered verdicts serve most words; the accepted set is
    // consulted only for words the dictionary rejects.
    if (checker.correct(word.word) || accepted.accepts(word.word)) continue;
    found.push_back(word);
  }
  return found;
}

std::vector<WordSpan> misspellings(std::string_view text, TextKind kind, Checker& checker,
                                   const AcceptedWords& accepted) {
  return misspelt_among(words_of(text, kind), checker, accepted);
}

}  // namespace corvel::spelling
