#pragma once

#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "spelling/checker.hpp"
#include "spelling/word.hpp"

namespace corvel::spelling {

// Words that count as correctly spelled whatever the dictionary says: the document's sensitive
// terms and citation keys, the personal word list, the words ignored in this document. Compared
// without regard to case.
class AcceptedWords {
 public:
  // The text itself and each word in it ("Project Falcon" accepts "Project" and "Falcon").
  void add(std::string_view text);
  bool accepts(std::string_view word) const;
  bool operator==(const AcceptedWords&) const = default;

 private:
  std::unordered_set<std::string> folded_;
};

enum class TextKind { Draft, Latex, Bibliography };

// The words of a text that its scanner reads as prose.
std::vector<WordSpan> words_of(std::string_view text, TextKind kind);

// The misspelt words among `words`, in their order.
std::vector<WordSpan> misspelt_among(std::span<const WordSpan> words, Checker& checker,
                                     const AcceptedWords& accepted);

// The misspelt words of a text, in text order.
std::vector<WordSpan> misspellings(std::string_view text, TextKind kind, Checker& checker,
                                   const AcceptedWords& accepted);

}  // namespace corvel::spelling
