#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "privacy/sensitive_masking.hpp"

namespace corvel {

// A name's word that still reads in the clear in what is sent.
struct UnmaskedWord {
  std::string word;  // as the term writes it ("Brandt")
  std::size_t count = 0;
  bool operator==(const UnmaskedWord&) const = default;
};

// The capitalised words of the person and organisation terms (three letters or more, neither a
// title nor a common English word, nor a term of their own) that stand unmasked in `sent`, as
// whole words, in term order: "Brandt" of "Dr. Ilse Brandt" where the text names "Brandt" alone.
std::vector<UnmaskedWord> unmasked_name_words(const std::vector<MaskingTerm>& terms,
                                              std::string_view sent);

// "Brandt appears unmasked 2 times".
std::string unmasked_word_note(const UnmaskedWord& word);

}  // namespace corvel
