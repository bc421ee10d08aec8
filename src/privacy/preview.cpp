/*
 * Builds the text a review request sends out and masks texts for the cloud. On LocalOnly the
 * payload carries the section as written and on FullContext the whole draft. On SafeCloud the
 * section is masked, its words joined by single spaces and, past the action's budget, its middle
 * cut out. Each payload is a task line and fixed rules, then the context.
 */
#include "privacy/preview.hpp"

#include <algorithm>

#include "privacy/cloud_masking.hpp"
#include "privacy/sensitive_masking.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace corvel {
namespace {

constexpr std::string_view kFullDocument = "Full document";
constexpr std::string_view kCompressionMarker = " [middle removed by Corvel compression] ";

// Joins the words of a text with single spaces: line breaks, tabs and runs of spaces become one
// space, and white space at the ends goes.
std::string join_words(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  bool pending_space = false;
  while (pos < text.size()) {
    const auto [cp, length] = utf8::decode(text, pos);
    if (unicode::is_white_space(cp)) {
      // Only a space between two words survives: white space before the first word finds out
      // empty, and a pending space is written only when another word follows, so trailing white
      // space goes.
      pending_space = !out.empty();
    } else {
      if (pending_space) out += ' ';
      pending_space = false;
      out.append(text, pos, length);
    }
    pos += length;
  }
  return out;
}

std::string compress(std::string text, std::size_t budget) {
  const std::size_t chars = utf8::char_count(text);
  if (chars <= budget) return text;
  // Keeps half the budget from the front and a third from the end, in characters: with budget 900
  // and 2000 characters, 450 and 300 characters stand around the marker.
  std::string out(utf8::first_chars(text, budget / 2));
  out += kCompressionMarker;
  out += utf8::last_chars(text, budget / 3);
  return out;
}

}  // namespace

PrivacyPreview build_preview(const CorvelDocument& document, const DocumentSection& section,
                             ReviewAction action, PrivacyRoute route) {
  PrivacyPreview preview;
  preview.route = label_of(route);
  preview.route_kind = route;
  preview.action = action;

  std::string text;
  if (route == PrivacyRoute::FullContext) {
    preview.source = kFullDocument;
    text = full_text(document);
  } else {
    preview.source = section.title;
    text = section.content;
  }
  // Counted before masking and compression, while outgoing_chars counts the finished payload with
  // its task and rules header.
  preview.input_chars = utf8::char_count(text);

  if (route == PrivacyRoute::SafeCloud) {
    // Every tag of every section counts, as in the chat.
    std::vector<MaskingTerm> terms = masking_terms(document, &section);
    Masker masker(terms);
    // Masking reads the raw text, so a term broken across lines still matches; joining and
    // compressing come after it.
    text = compress(join_words(masker.mask(text)), budget_of(action));
    preview.masked_items = masker.masked_items();
    preview.unmasked_words = unmasked_name_words(terms, text);
  }

  preview.payload = "Task: ";
  preview.payload += label_of(action);
  preview.payload +=
      "\nRules: preserve meaning, do not invent citations, return edit-ready research "
      "prose.\n\nContext:\n";
  preview.payload += text;
  preview.outgoing_chars = utf8::char_count(preview.payload);
  return preview;
}

CloudMaskedTexts mask_for_cloud(const CorvelDocument& document,
                                const std::vector<std::string_view>& texts) {
  // One masker serves every text: a term spelled the same way keeps one placeholder across them
  // all, and masked_items lists the replacements of each text.
  Masker masker(masking_terms(document));
  CloudMaskedTexts result;
  for (const std::string_view text : texts) result.texts.push_back(join_words(masker.mask(text)));
  result.masked_items = masker.masked_items();
  return result;
}

}  // namespace corvel
