#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvel {

struct MaskingTerm {
  std::string text;         // as stored, non-blank
  std::string placeholder;  // "[PERSON_2]", ...
};

struct MaskedText {
  std::string text;
  std::vector<std::string> masked_items;  // "{term} -> {placeholder}" for each term that occurred
};

// Replaces each term in turn, case-insensitively (full lower-case mapping) and with any
// whitespace run in the term matching any whitespace run in the text. Later terms see the
// placeholders of earlier ones as ordinary text. Only whole characters are ever replaced.
MaskedText mask_terms(std::string_view text, const std::vector<MaskingTerm>& terms);

}  // namespace corvel
