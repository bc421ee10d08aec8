#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

#include "privacy/preview.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace corvel {
namespace {

// Comparison form used by the check: lower case, final sigma as sigma, whitespace runs as one
// space.
std::string comparable(std::string_view text) {
  std::string lowered = unicode::to_lower(text);
  for (std::size_t at = lowered.find("ς"); at != std::string::npos; at = lowered.find("ς", at)) {
    lowered.replace(at, std::string_view("ς").size(), "σ");
  }
  std::string out;
  bool space = false;
  for (std::size_t pos = 0; pos < lowered.size();) {
    const auto [cp, length] = utf8::decode(lowered, pos);
    if (unicode::is_white_space(cp)) {
      if (!space) out += ' ';
      space = true;
    } else {
      out.append(lowered, pos, length);
      space = false;
    }
    pos += length;
  }
  return out;
}

const std::vector<std::string> kTokens = {
    "Brandt",  "ilse",        "Dr.",    "lab",      "Aster",  "é",     "Σίσυφος",
    "ΣΊΣΥΦΟΣ", "\u212Aelvin", "kelvin", "straße",   "STRAẞE", "a@b.c", "(x@y.org),",
    "@",       "IRB-77",      "ds-1",   "person",   "42",     "data",  "set",
    "Ünï",     "—",           "İnce",   "sensitive"};
const std::vector<std::string> kSeparators = {" ",      " ",      "  ", "\t", "\n", "\r\n",
                                              "\u00a0", "\u2003", "",   "-",  ", "};

std::string random_case(std::string text, std::mt19937& rng) {
  for (char& c : text) {
    if (rng() % 2 == 0) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c + 0x20);
    }
  }
  return text;
}

// Terms that are part of a placeholder's own text may legitimately remain.
bool inside_inserted_text(const std::string& wanted) {
  static const std::vector<std::string> kInserted = [] {
    std::vector<std::string> texts = {" [middle removed by corvel compression] "};
    for (const char* kind :
         {"organization", "dataset", "person", "sensitive", "email", "identifier"}) {
      for (int n = 1; n < 100; ++n)
        texts.push_back("[" + std::string(kind) + "_" + std::to_string(n) + "]");
    }
    return texts;
  }();
  for (const std::string& text : kInserted) {
    if (text.find(wanted) != std::string::npos) return true;
  }
  return false;
}

// Splits the sent context into the pieces between placeholders and the compression marker.
std::vector<std::string> plain_pieces(const std::string& context) {
  static const std::regex kInserted(
      R"(\[(ORGANIZATION|DATASET|PERSON|SENSITIVE|EMAIL|IDENTIFIER)_[0-9]+\]| \[middle removed by Corvel compression\] )");
  std::vector<std::string> pieces;
  std::sregex_token_iterator it(context.begin(), context.end(), kInserted, -1);
  for (; it != std::sregex_token_iterator(); ++it) pieces.push_back(*it);
  return pieces;
}

TEST(BuildPreviewProperty, NoTermOrAddressLeavesInClear) {
  std::mt19937 rng(20240611);
  const auto pick = [&](const std::vector<std::string>& from) -> const std::string& {
    return from[rng() % from.size()];
  };
  for (int round = 0; round < 400; ++round) {
    std::vector<std::string> tokens;
    const std::size_t token_count = rng() % 120;
    std::string text;
    for (std::size_t i = 0; i < token_count; ++i) {
      tokens.push_back(pick(kTokens));
      text += tokens.back();
      text += pick(kSeparators);
    }
    CorvelDocument document;
    DocumentSection section{"s", "S", SectionKind::Results, text, {}};
    const std::size_t term_count = rng() % 7;
    for (std::size_t t = 0; t < term_count; ++t) {
      std::string term;
      const unsigned shape = rng() % 4;
      if (shape == 0 || tokens.empty()) {
        term = rng() % 2 ? "" : " \t";  // blank
      } else {
        // A run of the text's own tokens, rejoined with other whitespace and another case.
        const std::size_t first = rng() % tokens.size();
        const std::size_t length = 1 + rng() % 3;
        for (std::size_t i = first; i < tokens.size() && i < first + length; ++i) {
          if (i > first) term += (rng() % 2) ? " " : "\n ";
          term += tokens[i];
        }
        term = random_case(term, rng);
      }
      (rng() % 3 ? document.sensitive_terms : section.sensitivity_tags).push_back(term);
    }
    const ReviewAction action = kAllReviewActions[rng() % kAllReviewActions.size()];
    const PrivacyPreview preview =
        build_preview(document, section, action, PrivacyRoute::SafeCloud);
    const std::string context = preview.payload.substr(preview.payload.find("Context:\n") + 9);
    SCOPED_TRACE("text: " + text);

    EXPECT_EQ(context.find('@'), std::string::npos) << context;
    std::vector<std::string> terms = document.sensitive_terms;
    terms.insert(terms.end(), section.sensitivity_tags.begin(), section.sensitivity_tags.end());
    for (const std::string& term : terms) {
      if (utf8::trim(term).empty()) continue;
      const std::string wanted = comparable(term);
      if (inside_inserted_text(wanted)) continue;
      for (const std::string& piece : plain_pieces(context)) {
        EXPECT_EQ(comparable(piece).find(wanted), std::string::npos)
            << "term '" << term << "' in '" << piece << "'";
      }
    }
    EXPECT_EQ(preview.outgoing_chars, utf8::char_count(preview.payload));
  }
}

}  // namespace
}  // namespace corvel
