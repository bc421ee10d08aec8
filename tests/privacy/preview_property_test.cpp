/*
 * Builds random texts that mix filler words with spellings of sensitive terms, whose words are
 * joined by LaTeX, Unicode or line-break separators, and runs each through the safe-cloud preview.
 * Each term is put either among the document's sensitive terms or among the section's tags, and
 * the review action is picked at random. The test checks that no term reads out of any plain piece
 * of the sent context, that no address or listed identifier is left, that outgoing_chars matches
 * the payload, and that masking and then restoring gives back the original text. A fixed seed
 * makes every run draw the same 300 samples.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "privacy/preview.hpp"
#include "privacy/reading_key.hpp"
#include "privacy/sensitive_masking.hpp"
#include "privacy/unmask.hpp"
#include "sent_pieces.hpp"
#include "text/utf8.hpp"

namespace corvel {
namespace {

using Strings = std::vector<std::string>;

// A word of a term and spellings that read the same: case, canonical forms, discretionary hyphens.
struct Word {
  // Stored terms are built from the first spelling of each word, joined by single spaces, so {dr,
  // ilse, brandt} is stored as "Dr. Ilse Brandt".
  Strings spellings;  // the first is how the term is stored
};

const std::vector<std::vector<Word>>& terms() {
  static const Word dr{{"Dr.", "DR.", "dr."}};
  static const Word ilse{{"Ilse", "ILSE", "ilse", "Il\u00ADse"}};
  static const Word brandt{{"Brandt", "BRANDT", "brandt", "Bran\\-dt", "Bra\u00ADndt"}};
  static const Word muller{{"M\u00FCller", "Mu\u0308ller", "M\u00DCLLER", "MU\u0308LLER"}};
  static const Word weissmann{{"Wei\u00DFmann", "WEISSMANN", "weissmann", "WEI\u1E9EMANN"}};
  static const Word sisyphus{{"Σίσυφος", "ΣΊΣΥΦΟΣ", "Σι\u0301συφος", "σίσυφοσ"}};
  static const Word ince{{"İnce", "ince", "ınce", "INCE", "I\u0307nce"}};
  static const Word aster{{"Aster", "ASTER", "aster"}};
  static const Word lab{{"Lab", "LAB", "lab"}};
  // Each inner list is one term, made of its words; some words appear in more than one term, so
  // terms overlap in the text.
  static const std::vector<std::vector<Word>> all = {
      {dr, ilse, brandt}, {ilse, brandt}, {brandt},     {muller},      {weissmann},
      {sisyphus},         {ince},         {aster, lab}, {ince, muller}};
  return all;
}

// Every joiner here must count as the space between two words of a term.
const Strings kWordSeparators = {" ",
                                 "~",
                                 "\\,",
                                 "\\ ",
                                 "\n",
                                 "\u00A0",
                                 "\\;",
                                 "\\quad ",
                                 "  \t",
                                 " \u200B",
                                 "\\nobreakspace{}"};
// The address and identifier fillers are the ones the '@' and "-7712"/"-2024" checks below look
// for.
const Strings kFiller = {"the",
                         "results",
                         "of",
                         "sleep",
                         "planning",
                         "donn\u00E9es",
                         "(",
                         ")",
                         ",",
                         "x@y.org",
                         "mail:ilse@aster.example",
                         "\\textbf{IRB-7712}",
                         "ID=DS\u20132024",
                         "\u00E9",
                         "\u00DF",
                         "na\u0131ve",
                         "2024",
                         "Lab-book"};
// The empty separator glues neighbours together, so a term can sit right against filler or
// punctuation.
const Strings kTextSeparators = {" ", "\n", "~", ", ", "\\,", "", "\n\n", "\u00A0"};

struct Sample {
  std::string text;
  Strings terms;
};

// Draws 1 to 4 terms and then 0 to 79 pieces, about one in four of them a spelling of a drawn
// term; with 0 pieces the text is empty.
Sample random_sample(std::mt19937& rng) {
  const auto pick = [&](const Strings& from) -> const std::string& {
    return from[rng() % from.size()];
  };
  Sample sample;
  std::vector<std::size_t> chosen;
  // Terms are drawn with replacement, so the same term can be listed twice.
  for (std::size_t i = 0, n = 1 + rng() % 4; i < n; ++i) chosen.push_back(rng() % terms().size());
  for (const std::size_t index : chosen) {
    std::string stored;
    for (const Word& word : terms()[index]) {
      if (!stored.empty()) stored += ' ';
      stored += word.spellings.front();
    }
    sample.terms.push_back(stored);
  }
  for (std::size_t i = 0, n = rng() % 80; i < n; ++i) {
    if (rng() % 4 == 0) {
      // A spelling of one of the terms, its words joined by any separator.
      const auto& words = terms()[chosen[rng() % chosen.size()]];
      for (std::size_t w = 0; w < words.size(); ++w) {
        if (w > 0) sample.text += pick(kWordSeparators);
        sample.text += pick(words[w].spellings);
      }
    } else {
      sample.text += pick(kFiller);
    }
    sample.text += pick(kTextSeparators);
  }
  return sample;
}

using testing::plain_pieces;

TEST(MaskingProperty, NoSpellingOfATermLeavesAndRestoreIsExact) {
  std::mt19937 rng(20241215);
  for (int round = 0; round < 300; ++round) {
    const Sample sample = random_sample(rng);
    SCOPED_TRACE("text: " + sample.text);
    CorvelDocument document;
    DocumentSection section{"s", "S", SectionKind::Results, sample.text, {}};
    for (const std::string& term : sample.terms) {
      (rng() % 3 ? document.sensitive_terms : section.sensitivity_tags).push_back(term);
    }
    const ReviewAction action = kAllReviewActions[rng() % kAllReviewActions.size()];
    const PrivacyPreview preview =
        build_preview(document, section, action, PrivacyRoute::SafeCloud);
    // 9 is the length of "Context:\n"; what follows it is the masked text.
    const std::string context = preview.payload.substr(preview.payload.find("Context:\n") + 9);

    EXPECT_EQ(context.find('@'), std::string::npos) << context;
    for (const std::string& term : sample.terms) {
      const std::string wanted = reading_key_of(term);
      for (const std::string& piece : plain_pieces(context)) {
        EXPECT_EQ(reading_key_of(piece).find(wanted), std::string::npos)
            << "term '" << term << "' in '" << piece << "'";
      }
    }
    // Bare "2024" is an ordinary filler word and may stay; only the identifier forms after a dash
    // must be gone.
    for (const char* identifier : {"7712", "2024"}) {
      EXPECT_EQ(context.find(std::string("-") + identifier), std::string::npos) << context;
    }
    EXPECT_EQ(preview.outgoing_chars, utf8::char_count(preview.payload));

    // Before joining and compressing, the masked text restores byte for byte.
    Masker masker(masking_terms(document, &section));
    const std::string masked = masker.mask(sample.text);
    EXPECT_EQ(restore_masked_text(masked, masker.masked_items()), sample.text);
  }
}

}  // namespace
}  // namespace corvel
