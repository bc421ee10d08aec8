#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "privacy/cloud_masking.hpp"
#include "privacy/preview.hpp"
#include "privacy/reading_key.hpp"
#include "privacy/sensitive_masking.hpp"
#include "privacy/unmask.hpp"
#include "sent_pieces.hpp"

namespace corvel {
namespace {

using Strings = std::vector<std::string>;

using testing::plain_pieces;

// No piece reads as any of the secrets under the matching rule itself.
void expect_nothing_readable(const std::string& sent, const Strings& secrets) {
  for (const std::string& secret : secrets) {
    const std::string wanted = reading_key_of(secret);
    for (const std::string& piece : plain_pieces(sent)) {
      EXPECT_EQ(reading_key_of(piece).find(wanted), std::string::npos)
          << "'" << secret << "' readable in '" << sent << "'";
    }
  }
}

// The safe-cloud preview of one section holding `text`, with `terms` as the sensitive terms.
PrivacyPreview safe_cloud_preview(const Strings& terms, const std::string& text) {
  CorvelDocument document;
  document.sensitive_terms = terms;
  const DocumentSection section{"s", "S", SectionKind::Results, text, {}};
  return build_preview(document, section, ReviewAction::Simplify, PrivacyRoute::SafeCloud);
}

struct Case {
  const char* name;
  Strings terms;
  std::string text;
  // What must not be readable in what is sent (the terms themselves when empty).
  Strings secrets;
  // The masked text, when the case pins it down.
  std::string masked;
};

// One table per class of text that reads as a sensitive term, e-mail address or identifier.
const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      // LaTeX spacing, invisible characters and line breaks between the words of a term.
      {"tie", {"Dr. Ilse Brandt"}, "met Dr.~Ilse~Brandt.", {}, "met [PERSON_1]."},
      {"thin space", {"Ilse Brandt"}, "Ilse\\,Brandt", {}, "[PERSON_1]"},
      {"control space", {"Ilse Brandt"}, "Ilse\\ Brandt", {}, "[PERSON_1]"},
      {"medium spaces", {"Ilse Brandt"}, "Ilse\\;Brandt, Ilse\\:Brandt", {}, ""},
      {"quad", {"Ilse Brandt"}, "Ilse\\quad Brandt and Ilse\\qquad{}Brandt", {}, ""},
      {"nobreakspace", {"Ilse Brandt"}, "Ilse\\nobreakspace{}Brandt", {}, "[PERSON_1]"},
      {"hspace with a length", {"Ilse Brandt"}, "Ilse\\hspace{0.5em}Brandt", {}, "[PERSON_1]"},
      // A group that holds no length is text, not spacing.
      {"hspace around a term",
       {"Ilse Brandt"},
       "\\hspace{Ilse~Brandt} and \\hspace{ Ilse~Brandt }",
       {},
       "\\hspace{[PERSON_1]} and \\hspace{ [PERSON_1] }"},
      {"line break", {"Ilse Brandt"}, "Ilse\\\\Brandt and Ilse\r\n   Brandt", {}, ""},
      {"nbsp and thin",
       {"Ilse Brandt"},
       "Ilse\u00A0Brandt, Ilse\u2009Brandt, Ilse\u202FBrandt",
       {},
       ""},
      {"invisible in a space", {"Ilse Brandt"}, "Ilse \u200B\u00ADBrandt", {}, "[PERSON_1]"},
      {"discretionary hyphen", {"Brandt"}, "Bran\\-dt and Bra\u00ADndt and Bran\u200Bdt", {}, ""},
      {"term written with a tie",
       {"Dr.~Ilse~Brandt"},
       "Dr. Ilse Brandt",
       {"Dr. Ilse Brandt"},
       "[PERSON_1]"},
      // Canonical equivalence, both ways.
      {"decomposed text",
       {"M\u00FCller"},
       "Prof. Mu\u0308ller said",
       {},
       "Prof. [SENSITIVE_1] said"},
      {"decomposed term",
       {"Mu\u0308ller"},
       "Prof. M\u00FCller said",
       {"M\u00FCller"},
       "Prof. [SENSITIVE_1] said"},
      {"marks in another order", {"\u1EA0\u0302"}, "A\u0302\u0323 x", {}, "[SENSITIVE_1] x"},
      // Full case folding.
      {"sharp s", {"Wei\u00DFmann"}, "WEISSMANN and weissmann and WEIẞMANN", {}, ""},
      {"final sigma", {"Σίσυφος"}, "ΣΊΣΥΦΟΣ", {}, "[SENSITIVE_1]"},
      {"Turkish i", {"Ince"}, "İnce and ınce and İNCE", {}, ""},
      {"Kelvin sign", {"Kelvin"}, "\u212Aelvin", {}, "[SENSITIVE_1]"},
      // Identifiers and addresses glued to LaTeX and punctuation.
      {"in a command", {}, "\\textbf{IRB-7712}", {"IRB-7712"}, "\\textbf{[IDENTIFIER_1]}"},
      {"after a colon", {}, "approval:IRB-7712.", {"IRB-7712"}, "approval:[IDENTIFIER_1]."},
      {"after a hash", {}, "Protocol#IRB-7712", {"IRB-7712"}, "Protocol#[IDENTIFIER_1]"},
      {"after an equals sign", {}, "ID=DS-2024,", {"DS-2024"}, "ID=[IDENTIFIER_1],"},
      {"hyphen-like dashes",
       {},
       "IRB\u20117712 and DS\u20132024",
       {"IRB-7712", "DS-2024"},
       "[IDENTIFIER_1] and [IDENTIFIER_2]"},
      {"mail in href",
       {},
       "\\href{mailto:ilse@aster.example}{write}",
       {"ilse@aster.example"},
       "\\href{mailto:[EMAIL_1]}{write}"},
      {"mail in angle brackets",
       {},
       "<ilse.brandt@northbridge.edu>.",
       {"northbridge"},
       "<[EMAIL_1]>."},
      // Telephone numbers, international and national, with their separators and extensions.
      {"international with spaces", {}, "call +49 30 1234567.", {"1234567"}, "call [PHONE_1]."},
      {"international forms",
       {},
       "+49-30-1234567, +49.30.1234567, +49 (0)30 1234567, +1 (555) 123-4567, +491711234567",
       {"1234567", "555", "1711234567"},
       "[PHONE_1], [PHONE_2], [PHONE_3], [PHONE_4], [PHONE_5]"},
      {"national with a trunk zero",
       {},
       "030 1234567; 030/1234567; (030) 123 4567; 030-123-4567; 01 23 45 67 89",
       {"1234567", "123 4567", "123-4567", "45 67 89"},
       "[PHONE_1]; [PHONE_2]; [PHONE_3]; [PHONE_4]; [PHONE_5]"},
      {"north american", {}, "(555) 123-4567 or 555.123.4567 or 1-555-123-4567", {"4567"}, ""},
      {"extensions",
       {},
       "+49 30 1234567 ext. 12, 030 1234567-89, (555) 123-4567 x204",
       {"1234567", "4567", "204"},
       "[PHONE_1], [PHONE_2], [PHONE_3]"},
      {"glued to punctuation and spacing",
       {},
       "Tel.:+49~30~1234567 \\\\ Fax:\\,030\\,1234567",
       {"1234567"},
       "Tel.:[PHONE_1] \\\\ Fax:\\,[PHONE_2]"},
      // A name's honorifics and titles are optional; the name without them is a whole word.
      {"title left out",
       {"Dr. Ilse Brandt"},
       "Ilse Brandt said",
       {"Ilse Brandt"},
       "[PERSON_1] said"},
      {"titles of several languages",
       {"Prof. Dr.-Ing. Ilse Brandt, PhD", "Sra. Ana Ruiz", "Mme Claire Dubois"},
       "Frau Ilse Brandt; Ilse~Brandt, Ph.D.; Dra. Ana Ruiz; M. Claire Dubois",
       {"Ilse Brandt", "Ana Ruiz", "Claire Dubois"},
       "Frau [PERSON_1]; [PERSON_1.2], Ph.D.; Dra. [PERSON_2]; M. [PERSON_3]"},
      {"title at the end",
       {"Ilse Brandt PhD"},
       "by Ilse Brandt.",
       {"Ilse Brandt"},
       "by [PERSON_1]."},
      {"a name without its title only as a whole word",
       {"Dr. Lee"},
       "asleep, Lee and Dr. Lee",
       {"Dr. Lee"},
       "asleep, [PERSON_1] and [PERSON_1.2]"},
      // The longest match wins, whatever the order of the terms.
      {"overlap order",
       {"Brandt", "Ilse Brandt"},
       "Ilse Brandt and Brandt",
       {},
       "[PERSON_2] and [SENSITIVE_1]"},
      {"overlapping terms join", {"Dr. Ilse", "Ilse Brandt"}, "Dr. Ilse Brandt", {}, "[PERSON_1]"},
      // A term inside an address is part of the address's placeholder.
      {"term in an address",
       {"Brandt"},
       "ilse.brandt@northbridge.edu",
       {"Brandt", "northbridge"},
       "[EMAIL_1]"},
  };
  return table;
}

TEST(MaskingRule, EveryClassThroughTheSafeCloudPreview) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const PrivacyPreview preview = safe_cloud_preview(c.terms, c.text);
    const std::string context = preview.payload.substr(preview.payload.find("Context:\n") + 9);
    expect_nothing_readable(context, c.secrets.empty() ? c.terms : c.secrets);
    if (!c.masked.empty()) {
      EXPECT_EQ(context, c.masked);
    }
  }
}

TEST(MaskingRule, EveryClassThroughTheChatMasking) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    CorvelDocument document;
    document.sensitive_terms = c.terms;
    // The draft carries the case as a section, the message carries it again.
    document.sections.push_back({"s", "S", SectionKind::Results, c.text, {}});
    const CloudMaskedTexts masked = mask_for_cloud(document, {full_text(document), c.text});
    for (const std::string& text : masked.texts) {
      expect_nothing_readable(text, c.secrets.empty() ? c.terms : c.secrets);
    }
    // The answer shows the user's own words again: no placeholder is left.
    EXPECT_EQ(plain_pieces(restore_masked_text(masked.texts[1], masked.masked_items)).size(), 1U);
  }
}

// Tags on any section count, whichever section is reviewed.
// Numbers that are not telephone numbers stay as they are, on every route that masks.
TEST(MaskingRule, NumbersThatAreNoTelephoneNumbersAreKept) {
  const Strings kept = {
      "in 2024 and 1998",
      "the years 2019-2024",
      "pp. 123-145 and pages 1234--1256",
      "doi:10.1000/182 and https://doi.org/10.1016/0377-0427(94)90001-1",
      "on 2024-05-01, 01.05.2024, 05/01/2024 and 01.05.2024 12:30",
      "version 1.2.3, v2.10.4 and 10.0.19045",
      "as shown [12], [3, 4] and [1-3]",
      "p < 0.001, r = 0.05 0.01",
      "n = 1 234 567 and 1,234,567 samples",
      "ISBN 978-3-16-148410-0, ISBN 0-306-40615-2, ISSN 0378-5955",
      "arXiv:2101.01234 and arXiv:0704.0001",
      "Table 3.2 at 12:30, +5 points, $x + 1234567$",
  };
  for (const std::string& text : kept) {
    SCOPED_TRACE(text);
    CorvelDocument document;
    const DocumentSection section{"s", "S", SectionKind::Results, text, {}};
    const PrivacyPreview preview =
        build_preview(document, section, ReviewAction::Simplify, PrivacyRoute::SafeCloud);
    EXPECT_TRUE(preview.payload.ends_with("Context:\n" + text)) << preview.payload;
    document.sections.push_back(section);
    const CloudMaskedTexts masked = mask_for_cloud(document, {text});
    EXPECT_EQ(masked.texts, Strings{text});
    EXPECT_TRUE(masked.masked_items.empty());
  }
}

// A capitalised word of a person's or an institution's term that is still in the clear is named
// with its count; titles, common words, short words and other kinds of term are not.
TEST(UnmaskedWords, TheSafeCloudPreviewNamesAWordOfANameLeftInTheClear) {
  struct Case {
    const char* name;
    Strings terms;
    std::string text;
    std::vector<UnmaskedWord> expected;
  };
  const std::vector<Case> table = {
      {"surname alone",
       {"Dr. Ilse Brandt"},
       "Dr. Ilse Brandt met Brandt; BRANDT agreed, Brandtner did not.",
       {{"Brandt", 2}}},
      {"first name once", {"Dr. Ilse Brandt"}, "Ilse wrote.", {{"Ilse", 1}}},
      {"institution words",
       {"Northbridge University Sleep Lab"},
       "the University of Northbridge",
       {{"Northbridge", 1}}},
      {"nothing left", {"Dr. Ilse Brandt"}, "Dr. Ilse Brandt agreed.", {}},
      {"a word that is a term itself", {"Dr. Ilse Brandt", "Brandt"}, "Brandt agreed.", {}},
      {"short words and titles", {"Dr. Li Wu"}, "Dr. and Li and Wu", {}},
      {"other kinds of term", {"SleepSense"}, "SleepSense", {}},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.name);
    const PrivacyPreview preview = safe_cloud_preview(c.terms, c.text);
    EXPECT_EQ(preview.unmasked_words, c.expected) << preview.payload;
  }
  EXPECT_EQ(unmasked_word_note({"Brandt", 2}), "Brandt appears unmasked 2 times");
  EXPECT_EQ(unmasked_word_note({"Ilse", 1}), "Ilse appears unmasked 1 time");
}

TEST(MaskingRule, TagsOfOtherSectionsCountInThePreview) {
  CorvelDocument document;
  document.sections.push_back({"a", "A", SectionKind::Results, "Halden notes", {}});
  document.sections.push_back({"b", "B", SectionKind::Results, "x", {"Halden"}});
  const PrivacyPreview preview = build_preview(document, document.sections[0],
                                               ReviewAction::Simplify, PrivacyRoute::SafeCloud);
  EXPECT_TRUE(preview.payload.ends_with("[SENSITIVE_1] notes")) << preview.payload;
}

TEST(MaskingRule, OnlyTheMatchedCharactersAreReplaced) {
  CorvelDocument document;
  document.sensitive_terms = {"Ilse Brandt"};
  Masker masker(masking_terms(document));
  const std::string text = "a\\,b \u00A0 Ilse~Brandt\\-s {x}\n";
  EXPECT_EQ(masker.mask(text), "a\\,b \u00A0 [PERSON_1]\\-s {x}\n");
  EXPECT_EQ(masker.masked_items(), Strings{"Ilse~Brandt -> [PERSON_1]"});
}

// Placeholder-shaped text the user wrote (kept from an earlier answer, say) could name a
// placeholder the masking makes: it is masked too, so every text restores byte for byte.
TEST(MaskingRule, PlaceholdersAlreadyInTheTextAreMaskedSoRestoreIsExact) {
  CorvelDocument document;
  document.sensitive_terms = {"Brandt"};
  Masker masker(masking_terms(document));
  const std::string draft = "[EMAIL_1] wrote to x@y.org about [SENSITIVE_1] and Brandt.";
  // A mark combined with the closing bracket belongs to the placeholder's last character.
  const std::string message = "Is [EMAIL_2] [IDENTIFIER_1]\u0308 still right? [note_1] [PERSON_x]";
  const std::string masked_draft = masker.mask(draft);
  const std::string masked_message = masker.mask(message);
  EXPECT_EQ(masked_draft,
            "[IDENTIFIER_1] wrote to [EMAIL_1] about [IDENTIFIER_2] and [SENSITIVE_1].");
  EXPECT_EQ(masked_message, "Is [IDENTIFIER_3] [IDENTIFIER_4] still right? [note_1] [PERSON_x]");
  EXPECT_EQ(restore_masked_text(masked_draft, masker.masked_items()), draft);
  EXPECT_EQ(restore_masked_text(masked_message, masker.masked_items()), message);
}

TEST(RestoreMasked, UnknownPlaceholdersAreKeptAndNamed) {
  const RestoredText restored =
      restore_masked("[PERSON_1] met [PERSON_9] and [PERSON_9] about [SENSITIVE_1.2] [note_1]",
                     {"Ilse~Brandt -> [PERSON_1]", "BRANDT -> [SENSITIVE_1.2]"});
  EXPECT_EQ(restored.text, "Ilse~Brandt met [PERSON_9] and [PERSON_9] about BRANDT [note_1]");
  EXPECT_EQ(restored.unknown_placeholders, Strings{"[PERSON_9]"});
}

}  // namespace
}  // namespace corvel
