#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvel {

struct RestoredText {
  std::string text;
  // Placeholder-like texts ("[PERSON_9]") that the masking did not produce, left as written.
  std::vector<std::string> unknown_placeholders;
};

// Puts the user's own words back into an answer: every placeholder named by a preview's masked
// items ("IRB-7712 -> [DATASET_4]") is replaced by the exact text it stood for. One pass from
// left to right, so restored text is never scanned again; text that names no placeholder is kept.
RestoredText restore_masked(std::string_view answer, const std::vector<std::string>& masked_items);

// The restored text alone.
std::string restore_masked_text(std::string_view answer,
                                const std::vector<std::string>& masked_items);

}  // namespace corvel
