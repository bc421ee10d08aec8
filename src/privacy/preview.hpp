#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.hpp"
#include "privacy/unmasked_words.hpp"

namespace corvel {

enum class ReviewAction {
  RewriteFormal,
  Simplify,
  Expand,
  Summarize,
  ArgumentCheck,
  SuggestStructure
};
inline constexpr std::array<ReviewAction, 6> kAllReviewActions = {
    ReviewAction::RewriteFormal, ReviewAction::Simplify,      ReviewAction::Expand,
    ReviewAction::Summarize,     ReviewAction::ArgumentCheck, ReviewAction::SuggestStructure};

// "Rewrite formal", "Simplify", ...: shown to the user and written into the payload and history.
std::string_view label_of(ReviewAction action);
// Characters of context the safe-cloud route keeps before compressing the middle away.
std::size_t budget_of(ReviewAction action);

enum class PrivacyRoute { LocalOnly, SafeCloud, FullContext };
inline constexpr std::array<PrivacyRoute, 3> kAllPrivacyRoutes = {
    PrivacyRoute::LocalOnly, PrivacyRoute::SafeCloud, PrivacyRoute::FullContext};

// "Local model adapter", "Safe cloud adapter", "Full context cloud adapter".
std::string_view label_of(PrivacyRoute route);

// The exact text that leaves the machine for one review request, and what was masked in it.
struct PrivacyPreview {
  std::string source;
  std::string route;
  // The system text the request carries before the payload, exactly as sent; set by the AI
  // module, which owns the prompts (empty in a bare preview).
  std::string system;
  std::string payload;
  std::vector<std::string> masked_items;
  // Words of person and organisation terms still in the clear (safe cloud only).
  std::vector<UnmaskedWord> unmasked_words;
  std::uint64_t input_chars = 0;
  std::uint64_t outgoing_chars = 0;
  PrivacyRoute route_kind = PrivacyRoute::LocalOnly;
  ReviewAction action = ReviewAction::RewriteFormal;

  bool operator==(const PrivacyPreview&) const = default;
};

// Builds the exact outgoing payload of a review request for the route: the section as written
// (LocalOnly), the section masked, joined and compressed (SafeCloud), or the whole draft
// (FullContext). Pure; never fails.
PrivacyPreview build_preview(const CorvelDocument& document, const DocumentSection& section,
                             ReviewAction action, PrivacyRoute route);

// True for identifiers such as IRB-7712, ds-2024 or Dataset-7: an IRB-, DS- or DATASET- prefix
// (ASCII letters in any case) and at least one ASCII digit.
bool looks_like_sensitive_id(std::string_view word);

}  // namespace corvel
