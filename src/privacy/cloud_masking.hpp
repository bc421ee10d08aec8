#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/document.hpp"

namespace corvel {

// Texts masked for a cloud model outside a review (the chat), with what was replaced.
struct CloudMaskedTexts {
  std::vector<std::string> texts;
  std::vector<std::string> masked_items;
};

// The safe-cloud masking of the review preview without its compression: the document's
// sensitive terms and every section's tags, e-mail addresses and identifiers, by the one rule of
// Masker, with whitespace runs joined into single spaces. The texts share one numbering, so a
// term keeps its placeholder across them.
CloudMaskedTexts mask_for_cloud(const CorvelDocument& document,
                                const std::vector<std::string_view>& texts);

}  // namespace corvel
