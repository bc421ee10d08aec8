#include "privacy/preview.hpp"

#include <algorithm>

#include "privacy/term_masking.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace corvel {
namespace {

constexpr std::string_view kFullDocument = "Full document";
constexpr std::string_view kCompressionMarker = " [middle removed by Corvel compression] ";

bool is_blank(std::string_view text) {
  return utf8::trim(text).empty();
}

std::size_t word_count(std::string_view text) {
  std::size_t words = 0;
  bool in_word = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const auto [cp, length] = utf8::decode(text, pos);
    const bool space = unicode::is_white_space(cp);
    if (!space && !in_word) ++words;
    in_word = !space;
    pos += length;
  }
  return words;
}

std::string_view placeholder_kind(std::string_view term) {
  const std::string lower = unicode::to_lower(term);
  const auto contains = [&](std::string_view part) {
    return lower.find(part) != std::string::npos;
  };
  if (contains("university") || contains("lab") || contains("institute")) return "ORGANIZATION";
  if (contains("dataset") || contains("sleepsense") || contains("irb")) return "DATASET";
  if (contains("dr.")) return "PERSON";
  if (word_count(term) < 2) return "SENSITIVE";
  return "PERSON";
}

// The document's terms, then the section's tags not already among them, as numbered
// placeholders; blank entries take no number.
std::vector<MaskingTerm> masking_terms(const CorvelDocument& document,
                                       const DocumentSection& section) {
  std::vector<std::string_view> list(document.sensitive_terms.begin(),
                                     document.sensitive_terms.end());
  for (const std::string& tag : section.sensitivity_tags) {
    if (std::find(list.begin(), list.end(), tag) == list.end()) list.push_back(tag);
  }
  std::vector<MaskingTerm> terms;
  std::size_t number = 0;
  for (const std::string_view term : list) {
    if (is_blank(term)) continue;
    ++number;
    std::string placeholder = "[";
    placeholder += placeholder_kind(term);
    placeholder += '_';
    placeholder += std::to_string(number);
    placeholder += ']';
    terms.push_back({std::string(term), std::move(placeholder)});
  }
  return terms;
}

bool keeps_at_candidate_edge(char32_t cp) {
  return cp == '@' || cp == '-' || unicode::is_alphanumeric(cp);
}

// The word without the punctuation around it; letters, digits, "@" and "-" stay.
std::string_view candidate_of(std::string_view word) {
  std::size_t begin = 0;
  while (begin < word.size()) {
    const auto [cp, length] = utf8::decode(word, begin);
    if (keeps_at_candidate_edge(cp)) break;
    begin += length;
  }
  std::size_t end = word.size();
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(word[start]) & 0xC0) == 0x80) --start;
    auto decoded = utf8::decode(word, start);
    if (start + decoded.length != end) {
      start = end - 1;  // a malformed tail byte stands alone
      decoded = {0xFFFD, 1};
    }
    if (keeps_at_candidate_edge(decoded.code_point)) break;
    end = start;
  }
  return word.substr(begin, end - begin);
}

void append_replaced(std::string& out, std::string_view word, std::string_view candidate,
                     std::string_view placeholder) {
  std::size_t pos = 0;
  while (true) {
    const std::size_t found = word.find(candidate, pos);
    if (found == std::string_view::npos) break;
    out.append(word, pos, found - pos);
    out += placeholder;
    pos = found + candidate.size();
  }
  out.append(word, pos);
}

// Masks e-mail addresses and identifiers word by word and joins the words with single spaces.
std::string mask_words_and_join(std::string_view text, std::vector<std::string>& masked_items) {
  std::string out;
  out.reserve(text.size());
  std::size_t email_counter = 1;
  std::size_t identifier_counter = 1;
  std::size_t pos = 0;
  const auto is_space_at = [&](std::size_t at, std::size_t& length) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      length = 1;
      return byte == ' ' || (byte >= '\t' && byte <= '\r');
    }
    const auto decoded = utf8::decode(text, at);
    length = decoded.length;
    return unicode::is_white_space(decoded.code_point);
  };
  while (pos < text.size()) {
    std::size_t length = 0;
    if (is_space_at(pos, length)) {
      pos += length;
      continue;
    }
    const std::size_t start = pos;
    while (pos < text.size() && !is_space_at(pos, length)) pos += length;
    const std::string_view word = text.substr(start, pos - start);

    if (!out.empty()) out += ' ';
    const std::string_view candidate = candidate_of(word);
    std::string placeholder;
    if (candidate.find('@') != std::string_view::npos) {
      placeholder = "[EMAIL_" + std::to_string(email_counter++) + "]";
    } else if (looks_like_sensitive_id(candidate)) {
      placeholder = "[IDENTIFIER_" + std::to_string(identifier_counter++) + "]";
    } else {
      out += word;
      continue;
    }
    masked_items.push_back(std::string(candidate) + " -> " + placeholder);
    append_replaced(out, word, candidate, placeholder);
  }
  return out;
}

std::string compress(std::string text, std::size_t budget) {
  const std::size_t chars = utf8::char_count(text);
  if (chars <= budget) return text;
  std::string out(utf8::first_chars(text, budget / 2));
  out += kCompressionMarker;
  out += utf8::last_chars(text, budget / 3);
  return out;
}

}  // namespace

bool looks_like_sensitive_id(std::string_view word) {
  const auto has_prefix = [&](std::string_view prefix) {
    if (word.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
      char c = word[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
      if (c != prefix[i]) return false;
    }
    return true;
  };
  if (!has_prefix("IRB-") && !has_prefix("DS-") && !has_prefix("DATASET-")) return false;
  return std::any_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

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
  preview.input_chars = utf8::char_count(text);

  if (route == PrivacyRoute::SafeCloud) {
    MaskedText masked = mask_terms(text, masking_terms(document, section));
    preview.masked_items = std::move(masked.masked_items);
    text = compress(mask_words_and_join(masked.text, preview.masked_items), budget_of(action));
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

}  // namespace corvel
