#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.hpp"

namespace corvel {

struct MaskingTerm {
  std::string text;         // as stored, non-blank
  std::string placeholder;  // "[PERSON_2]", ...
};

// The document's sensitive terms, then every section's tags not already among them (and those of
// `also`, a section that may not be in the document yet), as numbered placeholders; blank entries
// take no number. Every route and the chat mask the same terms.
std::vector<MaskingTerm> masking_terms(const CorvelDocument& document,
                                       const DocumentSection* also = nullptr);

// One occurrence of a term in a text: the term's position in the list and the text's bytes
// [begin, end).
struct TermMatch {
  std::size_t term = 0;
  std::size_t begin = 0;
  std::size_t end = 0;

  bool operator==(const TermMatch&) const = default;
};

// Where the terms occur in `text` by the masking's own reading rule (LaTeX spacing, case,
// NFC/NFD), in text order; overlapping occurrences are all kept. Blank terms match nothing.
std::vector<TermMatch> find_sensitive_terms(std::string_view text,
                                            std::span<const std::string> terms);

// Masks sensitive terms, e-mail addresses, identifiers and telephone numbers by one rule: a match
// is found in the reading key of the text (see reading_key.hpp), so it holds for anything that
// reads the same. At each position the longest match wins whatever the order of the terms, and
// matches that overlap become one placeholder, the leftmost-longest one's. Exactly the matched
// characters are replaced; everything else is kept byte for byte.
//
// Every placeholder stands for one exact original text: a term found in two spellings
// ("Brandt", "BRANDT") gets "[SENSITIVE_1]" and "[SENSITIVE_1.2]"; each e-mail address,
// identifier and telephone number ("[PHONE_1]") gets a number of its own. Numbering continues
// across calls, so several texts masked by one Masker share their placeholders. Placeholder-shaped
// text already in a text
// ("[PERSON_9]") is masked as an identifier, so restoring an answer gives back every masked text
// byte for byte.
class Masker {
 public:
  explicit Masker(std::vector<MaskingTerm> terms);

  std::string mask(std::string_view text);

  // "{original} -> {placeholder}": the terms' entries in term order (each term's spellings in the
  // order they were met), then the e-mail and identifier entries in the order they were met.
  std::vector<std::string> masked_items() const;

 private:
  struct Spelling {
    std::string original;
    std::string placeholder;
  };
  struct Term {
    MaskingTerm term;
    std::string key;
    std::vector<Spelling> spellings;
  };
  const std::string& term_placeholder(Term& term, std::string_view original);

  std::vector<Term> terms_;
  std::vector<std::string> term_keys_;
  // Each term's key without its titles, matched as a whole word; empty when it has none.
  std::vector<std::string> term_cores_;
  std::vector<Spelling> words_;
  std::size_t next_email_ = 1;
  std::size_t next_identifier_ = 1;
  std::size_t next_phone_ = 1;
};

// How often `word` reads in `text` as a whole word, by the masking's reading rule.
std::size_t count_word_readings(std::string_view text, std::string_view word);

}  // namespace corvel
