#pragma once

// What the masking targets share: how an input becomes a review request (the first byte picks
// the action; up to the first NUL byte come the sensitive terms, separated by byte 1, every
// second one a tag of the section rather than a document term; the rest is the section's text),
// and what of a safe-cloud context may be checked for terms left in the clear.

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.hpp"
#include "privacy/cloud_masking.hpp"
#include "privacy/preview.hpp"
#include "privacy/reading_key.hpp"
#include "text/utf8.hpp"

namespace corvel::fuzz {

inline constexpr std::string_view kContextHeader = "\n\nContext:\n";
inline constexpr std::string_view kCompressionMarker = " [middle removed by Corvel compression] ";

struct FuzzedReview {
  ReviewAction action = ReviewAction::RewriteFormal;
  CorvelDocument document;  // its terms, and the section as its only one
  DocumentSection section;
  std::vector<std::string> terms;  // document terms and section tags alike
};

inline std::optional<FuzzedReview> fuzzed_review(const unsigned char* data, std::size_t size) {
  if (size < 1) return std::nullopt;
  FuzzedReview review;
  review.action = kAllReviewActions[data[0] % kAllReviewActions.size()];
  const std::string_view input = text_of(data + 1, size - 1);
  const std::size_t nul = input.find('\0');
  const std::string_view terms_part = nul == std::string_view::npos ? "" : input.substr(0, nul);
  review.section.title = "Fuzzed";
  review.section.content = nul == std::string_view::npos ? input : input.substr(nul + 1);
  for (std::size_t start = 0, index = 0; start <= terms_part.size(); ++index) {
    const std::size_t end = std::min(terms_part.find('\x01', start), terms_part.size());
    std::string term(terms_part.substr(start, end - start));
    review.terms.push_back(term);
    (index % 2 == 0 ? review.document.sensitive_terms : review.section.sensitivity_tags)
        .push_back(std::move(term));
    start = end + 1;
  }
  review.document.sections.push_back(review.section);
  return review;
}

// "Task: {label}\nRules: ...\n\nContext:\n": the payload before its context.
inline std::string payload_head(ReviewAction action) {
  return "Task: " + std::string(label_of(action)) +
         "\nRules: preserve meaning, do not invent citations, return edit-ready research prose." +
         std::string(kContextHeader);
}

inline bool is_ascii_alphanumeric(char c) {
  return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
}

// The context with the placeholders that masking wrote cut out, leaving a break (byte 1) so no
// term can form across the cut.
inline std::string without_placeholders(std::string_view context) {
  static constexpr std::array<std::string_view, 6> kKinds = {
      "[ORGANIZATION_", "[DATASET_", "[PERSON_", "[SENSITIVE_", "[EMAIL_", "[IDENTIFIER_"};
  std::string out;
  for (std::size_t pos = 0; pos < context.size();) {
    bool cut = false;
    for (std::string_view kind : kKinds) {
      if (!context.substr(pos).starts_with(kind)) continue;
      std::size_t end = pos + kind.size();
      while (end < context.size() &&
             ((context[end] >= '0' && context[end] <= '9') || context[end] == '.')) {
        ++end;
      }
      if (end < context.size() && context[end] == ']') ++end;
      out += '\x01';
      pos = end;
      cut = true;
      break;
    }
    if (!cut) out += context[pos++];
  }
  return out;
}

// Whether the term still reads somewhere in the checked text, by the masking's own rule: its
// reading key found in the key of a piece between the breaks, starting and ending on whole
// characters. (A reader sees no spacing command or length group, and so neither does this.)
inline bool reads_in_clear(std::string_view checked, std::string_view term) {
  const std::string wanted = reading_key_of(term);
  if (wanted.find_first_not_of(' ') == std::string::npos) return false;
  for (std::size_t start = 0; start <= checked.size();) {
    const std::size_t end = std::min(checked.find('\x01', start), checked.size());
    const ReadingKey piece = build_reading_key(checked.substr(start, end - start));
    for (std::size_t at = piece.key.find(wanted); at != std::string::npos;
         at = piece.key.find(wanted, at + 1)) {
      if (piece.origin[at] != ReadingKey::kInside &&
          piece.origin[at + wanted.size()] != ReadingKey::kInside) {
        return true;
      }
    }
    start = end + 1;
  }
  return false;
}

// The safe-cloud context of a review: the masked, joined text (the chat's masking of the same
// text, which the preview must equal), shortened in the middle when it is longer than the
// action's budget. Returns the uncompressed text, in which terms may be looked for.
inline std::string checked_safe_cloud_context(const FuzzedReview& review,
                                              const PrivacyPreview& preview) {
  const CloudMaskedTexts cloud = mask_for_cloud(review.document, {review.section.content});
  FUZZ_CHECK(cloud.masked_items == preview.masked_items);
  const std::string& joined = cloud.texts.front();
  const std::size_t budget = budget_of(review.action);
  std::string context = joined;
  if (utf8::char_count(joined) > budget) {
    context = std::string(utf8::first_chars(joined, budget / 2)) + std::string(kCompressionMarker) +
              std::string(utf8::last_chars(joined, budget / 3));
  }
  FUZZ_CHECK(preview.payload == payload_head(review.action) + context);
  return without_placeholders(joined);
}

}  // namespace corvel::fuzz
