#pragma once

// What the masking targets share: how an input becomes a review request (the first byte picks
// the action; up to the first NUL byte come the sensitive terms, separated by byte 1, every
// second one a tag of the section rather than a document term; the rest is the section's text),
// and what of a masked context may be checked for terms left in the clear.

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.hpp"
#include "privacy/preview.hpp"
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

inline std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
  }
  return out;
}

inline bool is_ascii_alphanumeric(char c) {
  return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
}

// ASCII letters and digits in words joined by single spaces ("Ilse Brandt 2"): a term whose every
// occurrence in the text reads exactly as it is written, so its masking can be checked on bytes.
inline bool is_plain_ascii_term(std::string_view term) {
  if (term.empty() || term.front() == ' ' || term.back() == ' ') return false;
  if (term.find("  ") != std::string_view::npos) return false;
  return std::all_of(term.begin(), term.end(),
                     [](char c) { return c == ' ' || is_ascii_alphanumeric(c); });
}

inline bool is_placeholder_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

inline bool is_ascii_letter(char c) {
  return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}

// The context with the placeholders that masking wrote cut out, and the names of LaTeX control
// words (the "quad" of "\quad" is no text a reader sees), leaving a break so no term can form
// across the cut.
inline std::string without_placeholders(std::string_view context) {
  static constexpr std::array<std::string_view, 6> kKinds = {
      "[ORGANIZATION_", "[DATASET_", "[PERSON_", "[SENSITIVE_", "[EMAIL_", "[IDENTIFIER_"};
  std::string out;
  for (std::size_t pos = 0; pos < context.size();) {
    if (context[pos] == '\\' && pos + 1 < context.size() && is_ascii_letter(context[pos + 1])) {
      ++pos;
      while (pos < context.size() && is_ascii_letter(context[pos])) ++pos;
      out += '\x01';
      continue;
    }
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

// What may be checked for terms: the context without placeholders, and when it was compressed,
// without the marker and the halves of placeholders the cut left at either side of it.
inline std::string checked_context(std::string_view context, ReviewAction action) {
  std::string_view head = utf8::first_chars(context, budget_of(action) / 2);
  if (!context.substr(head.size()).starts_with(kCompressionMarker)) {
    return without_placeholders(context);
  }
  std::string_view tail = context.substr(head.size() + kCompressionMarker.size());
  const auto in_placeholder = [](char c) { return is_placeholder_char(c) || c == '.'; };
  if (const std::size_t open = head.rfind('[');
      open != std::string_view::npos &&
      std::all_of(head.begin() + open + 1, head.end(), in_placeholder)) {
    head = head.substr(0, open);
  }
  if (const std::size_t close = tail.find(']');
      close != std::string_view::npos &&
      std::all_of(tail.begin(), tail.begin() + close, in_placeholder)) {
    tail = tail.substr(close + 1);
  }
  return without_placeholders(head) + '\x01' + without_placeholders(tail);
}

}  // namespace corvel::fuzz
