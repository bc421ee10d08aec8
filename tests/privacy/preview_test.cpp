/*
 * Tests build_preview, which turns one document section into the text sent to a model under a
 * privacy route. The output is a fixed task head, then "Context:\n", then the context, which is
 * masked and compressed depending on the route. The helper safe wraps given content, terms and
 * tags in a one-section document and previews it under SafeCloud. context_of cuts the payload
 * after the marker, so most cases compare only the masked context. Cases cover placeholder kinds
 * and numbering, case and whitespace tolerant matching, emails and identifiers, paragraph joining,
 * and compression at each action's character budget.
 */
#include "privacy/preview.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/sample.hpp"
#include "text/utf8.hpp"

namespace corvel {
namespace {

using Strings = std::vector<std::string>;

// Exact payload head for RewriteFormal; the LocalOnly and SafeCloud expectations below append the
// expected context straight after it.
constexpr std::string_view kHead =
    "Task: Rewrite formal\nRules: preserve meaning, do not invent citations, return edit-ready "
    "research prose.\n\nContext:\n";

// Linear search on the exact title that throws when nothing matches, so a renamed sample section
// fails loudly. The returned reference points into document.sections, so the document must outlive
// it.
const DocumentSection& section_titled(const CorvelDocument& document, std::string_view title) {
  for (const DocumentSection& section : document.sections) {
    if (section.title == title) return section;
  }
  throw std::runtime_error("no such section");
}

// SafeCloud preview of one text under the given document terms and section tags.
PrivacyPreview safe(std::string content, Strings terms, Strings tags = {},
                    ReviewAction action = ReviewAction::RewriteFormal) {
  // Apart from the given terms the document is empty, so only these terms and the section's tags
  // can produce term placeholders.
  CorvelDocument document;
  document.sensitive_terms = std::move(terms);
  // Tags given here are added after the document terms; TermsThenNewTagsExactlyOnce shows how they
  // are numbered.
  DocumentSection section{"s", "Section", SectionKind::Results, std::move(content),
                          std::move(tags)};
  return build_preview(document, section, action, PrivacyRoute::SafeCloud);
}

std::string context_of(const PrivacyPreview& preview) {
  // The offset 9 is the length of "Context:\n", so the result starts at the first context
  // character.
  const std::size_t at = preview.payload.find("Context:\n");
  return preview.payload.substr(at + 9);
}

TEST(BuildPreview, SampleMethodologyUnderEveryRoute) {
  const CorvelDocument document = sample();
  const DocumentSection& method = section_titled(document, "Methodology");

  // LocalOnly sends the section content unmasked and uncompressed, so the payload is the head plus
  // the raw text.
  const PrivacyPreview local =
      build_preview(document, method, ReviewAction::RewriteFormal, PrivacyRoute::LocalOnly);
  EXPECT_EQ(local.source, "Methodology");
  EXPECT_EQ(local.route, "Local model adapter");
  EXPECT_EQ(local.payload, std::string(kHead) + method.content);
  EXPECT_TRUE(local.masked_items.empty());
  EXPECT_EQ(local.input_chars, utf8::char_count(method.content));
  EXPECT_EQ(local.outgoing_chars, utf8::char_count(local.payload));
  EXPECT_EQ(local.route_kind, PrivacyRoute::LocalOnly);

  // FullContext ignores the chosen section: it sends the whole document's text, and its source
  // reads "Full document" instead of the section title.
  const PrivacyPreview full =
      build_preview(document, method, ReviewAction::Summarize, PrivacyRoute::FullContext);
  EXPECT_EQ(full.source, "Full document");
  EXPECT_EQ(full.route, "Full context cloud adapter");
  EXPECT_TRUE(full.payload.starts_with("Task: Summarize\n"));
  EXPECT_TRUE(full.payload.ends_with("Context:\n" + full_text(document)));
  EXPECT_TRUE(full.masked_items.empty());
  EXPECT_EQ(full.input_chars, utf8::char_count(full_text(document)));
  EXPECT_EQ(full.action, ReviewAction::Summarize);

  // SafeCloud keeps the section as its source but masks the context before sending it.
  const PrivacyPreview cloud =
      build_preview(document, method, ReviewAction::RewriteFormal, PrivacyRoute::SafeCloud);
  EXPECT_EQ(cloud.source, "Methodology");
  EXPECT_EQ(cloud.route, "Safe cloud adapter");
  // Placeholder numbers follow each term's place in the document's term list, not the order in the
  // text. So IRB-7712 takes 4 and is listed before Dr. Ilse Brandt (5), even though the name comes
  // first in the text.
  EXPECT_EQ(cloud.masked_items,
            (Strings{"IRB-7712 -> [DATASET_4]", "Dr. Ilse Brandt -> [PERSON_5]"}));
  EXPECT_EQ(cloud.payload,
            std::string(kHead) +
                "The study follows 42 participants recruited through [PERSON_5] under "
                "[DATASET_4]. Participants used a local planning diary and exported anonymized "
                "weekly summaries. The analysis compares intervention weeks against a baseline "
                "period, then codes reflections for planning friction, perceived workload, and "
                "schedule adherence.");
  // Terms 1 to 3 do not occur in this section and must leave no placeholder, and this short
  // section must not be compressed.
  for (const char* absent : {"_1]", "_2]", "_3]", "compression"}) {
    EXPECT_EQ(cloud.payload.find(absent), std::string::npos) << absent;
  }
  EXPECT_EQ(cloud.input_chars, utf8::char_count(method.content));
  EXPECT_EQ(cloud.outgoing_chars, utf8::char_count(cloud.payload));
}

TEST(BuildPreview, FullContextIsNeverCompressed) {
  CorvelDocument document = sample();
  // 5000 characters is far past any action budget in the compression test, yet FullContext still
  // sends all of it and leaves the email unmasked.
  document.sections[0].content = std::string(5000, 'x') + " jane@example.org";
  const PrivacyPreview full = build_preview(document, document.sections[0],
                                            ReviewAction::RewriteFormal, PrivacyRoute::FullContext);
  EXPECT_TRUE(full.payload.ends_with(full_text(document)));
  EXPECT_NE(full.payload.find("jane@example.org"), std::string::npos);
}

// The number is the term's 1-based place among non-blank terms. SleepSense-42 is third and gets 3,
// and Brandt after Unused gets 2. The empty and tab-only terms before Aster Lab are skipped, so
// Aster Lab still gets 1.
TEST(BuildPreview, PlaceholderKindsAndNumbering) {
  struct Case {
    Strings terms;
    std::string content;
    std::string context;
  };
  const std::vector<Case> cases = {
      {{"Aster Lab"}, "Aster Lab", "[ORGANIZATION_1]"},
      {{"Halden Institute"}, "Halden Institute", "[ORGANIZATION_1]"},
      {{"a", "b", "SleepSense-42"}, "SleepSense-42", "[DATASET_3]"},
      {{"Brandt"}, "Brandt", "[SENSITIVE_1]"},
      {{"Ilse Brandt"}, "Ilse Brandt", "[PERSON_1]"},
      {{"Dr.Brandt"}, "Dr.Brandt", "[PERSON_1]"},
      {{"Sleep dataset"}, "Sleep dataset", "[DATASET_1]"},
      {{"collaborative"}, "collaborative", "[ORGANIZATION_1]"},      // "lab" anywhere
      {{"", "  \t", "Aster Lab"}, "Aster Lab", "[ORGANIZATION_1]"},  // blanks take no number
      {{"Unused", "Brandt"}, "Brandt", "[SENSITIVE_2]"},
  };
  // Each case is a SafeCloud preview with no tags, compared on the context alone.
  for (const Case& c : cases) {
    EXPECT_EQ(context_of(safe(c.content, c.terms)), c.context) << c.content;
  }
}

TEST(BuildPreview, TermsThenNewTagsExactlyOnce) {
  // masked_items lists only placeholders that were actually used, in term order, so the unused
  // term 2 has no entry.
  const PrivacyPreview preview =
      safe("alpha beta gamma", {"Alpha"}, {"alpha", "Alpha", "beta", "beta", "gamma"});
  // "alpha" differs from "Alpha" by case so it is a new term (2); the duplicate beta is added
  // once (3), gamma is 4. Term 1 already masked alpha, so term 2 does not occur.
  EXPECT_EQ(context_of(preview), "[SENSITIVE_1] [SENSITIVE_3] [SENSITIVE_4]");
  // Each entry names the exact text it replaced.
  EXPECT_EQ(preview.masked_items,
            (Strings{"alpha -> [SENSITIVE_1]", "beta -> [SENSITIVE_3]", "gamma -> [SENSITIVE_4]"}));
}

// Each spelling gets a placeholder of its own, so putting the text back restores it exactly.
TEST(BuildPreview, MatchesIgnoreCaseAndKeepTheRestOfTheText) {
  // The first spelling found takes the plain number, and each later new spelling takes a .2, .3
  // suffix in order of appearance. A repeat of a seen spelling reuses its placeholder, as the
  // final "aster lab" reuses [ORGANIZATION_1].
  const PrivacyPreview preview =
      safe("The aster lab, ASTER LAB's and AsTeR LaB, aster lab.", {"ASTER LAB"});
  EXPECT_EQ(context_of(preview),
            "The [ORGANIZATION_1], [ORGANIZATION_1.2]'s and [ORGANIZATION_1.3], [ORGANIZATION_1].");
  EXPECT_EQ(preview.masked_items,
            (Strings{"aster lab -> [ORGANIZATION_1]", "ASTER LAB -> [ORGANIZATION_1.2]",
                     "AsTeR LaB -> [ORGANIZATION_1.3]"}));
}

// Lower-casing changes the length of some characters (İ gains a code point, the Kelvin sign
// shrinks from three bytes to one): the replacement must still hit exactly the matched text.
TEST(BuildPreview, MaskingExactWhereLowerCasingChangesLength) {
  struct Case {
    std::string content;
    Strings terms;
    std::string context;
  };
  // Matching works on case-folded text, but each replacement span is mapped back to the original
  // bytes. Text around a match therefore survives even when folding makes it longer or shorter.
  const std::vector<Case> cases = {
      {"İİİ Brandt, Öz", {"brandt"}, "İİİ [SENSITIVE_1], Öz"},
      {"\u212A\u212A x Brandt!", {"BRANDT"}, "\u212A\u212A x [SENSITIVE_1]!"},
      {"Zeynep İNCE and İnce.",
       {"zeynep", "i̇nce"},
       "[SENSITIVE_1] [SENSITIVE_2] and [SENSITIVE_2.2]."},
      {"\u212Aelvin data", {"kelvin"}, "[SENSITIVE_1] data"},
      {"STRAẞE 5", {"straße"}, "[SENSITIVE_1] 5"},
      {"ΟΔΟΣ, οδος", {"Οδος"}, "[SENSITIVE_1], [SENSITIVE_1.2]"},
      // The dotted and dotless Turkish i fold to i.
      {"İ i ı", {"i"}, "[SENSITIVE_1] [SENSITIVE_1.2] [SENSITIVE_1.3]"},
      // "s" is only part of what ß folds to: no character is half replaced.
      {"ß s", {"s"}, "ß [SENSITIVE_1]"},
  };
  // Each case uses its own fresh document, so numbering restarts at 1.
  for (const Case& c : cases) {
    EXPECT_EQ(context_of(safe(c.content, c.terms)), c.context) << c.content;
  }
}

// A name broken across a line must not slip through and leave joined by a space.
TEST(BuildPreview, TermWhitespaceMatchesAnyWhitespaceRun) {
  // Each space in the term matches any whitespace run, including tabs, CR, LF and a no-break
  // space. The masked entries keep the original whitespace, while the context joins runs into
  // single spaces.
  const PrivacyPreview preview = safe(
      "recruited by Dr. Ilse\nBrandt and dr.  ilse\t\r\n BRANDT\u00a0again", {"Dr. Ilse Brandt"});
  EXPECT_EQ(context_of(preview), "recruited by [PERSON_1] and [PERSON_1.2] again");
  EXPECT_EQ(preview.masked_items,
            (Strings{"Dr. Ilse\nBrandt -> [PERSON_1]", "dr.  ilse\t\r\n BRANDT -> [PERSON_1.2]"}));
  // Searches the whole payload, head included, so no fragment of the name survives anywhere.
  EXPECT_EQ(preview.payload.find("Ilse"), std::string::npos);

  // Whitespace at a term's ends takes the whole run with it, and still needs one.
  EXPECT_EQ(context_of(safe("Brandt, a \n Brandt", {" Brandt"})), "Brandt, a[SENSITIVE_1]");
}

// Placeholders are never matched again: a term inside one stays there.
TEST(BuildPreview, PlaceholdersAreNotMaskedAgain) {
  // "sensitive" occurs inside the placeholder [SENSITIVE_1] after the first term is replaced, but
  // only the original word "Sensitive" becomes a placeholder.
  const PrivacyPreview preview = safe("Brandt met Sensitive X", {"Brandt", "sensitive"});
  EXPECT_EQ(context_of(preview), "[SENSITIVE_1] met [SENSITIVE_2] X");
  EXPECT_EQ(preview.masked_items,
            (Strings{"Brandt -> [SENSITIVE_1]", "Sensitive -> [SENSITIVE_2]"}));
}

// The whole string must match a DS, IRB or Dataset prefix, in any case, then a dash (a
// non-breaking hyphen and an en dash also count), then a rest that holds a digit. So "xDS-1" and
// "DS-1 x" fail, and so do "IRB-ABC", which has no digit, and "DATASET_7", which has no dash.
TEST(LooksLikeSensitiveId, PrefixAndDigit) {
  for (const char* yes : {"DS-2024", "irb-15", "Dataset-7", "IRB-A1", "ds-x-9", "İRB-1",
                          "IRB\u20117712", "DS–2024"}) {
    EXPECT_TRUE(looks_like_sensitive_id(yes)) << yes;
  }
  for (const char* no : {"DS-", "IRB-ABC", "DATASET_7", "DS2024", "", "xDS-1", "DS-1 x"}) {
    EXPECT_FALSE(looks_like_sensitive_id(no)) << no;
  }
}

// Content is read word by word, and punctuation such as parentheses, commas, guillemets and
// trailing periods is stripped before the test. Any remaining word with an @ is an email, even a
// bare "@" or "a@b@c". Repeated emails get separate numbers, unlike term spellings, and "DS-"
// stays because it has no digit.
TEST(BuildPreview, EmailsAndIdentifiersPerWord) {
  const PrivacyPreview preview = safe(
      "Mail (jane@uni.edu), jane@uni.edu or @ now; see DS-2024. and «irb-15»! DS- fine "
      "a@b@c--",
      {});
  EXPECT_EQ(context_of(preview),
            "Mail ([EMAIL_1]), [EMAIL_2] or [EMAIL_3] now; see [IDENTIFIER_1]. and "
            "«[IDENTIFIER_2]»! DS- fine [EMAIL_4]--");
  EXPECT_EQ(preview.masked_items, (Strings{"jane@uni.edu -> [EMAIL_1]", "jane@uni.edu -> [EMAIL_2]",
                                           "@ -> [EMAIL_3]", "DS-2024 -> [IDENTIFIER_1]",
                                           "irb-15 -> [IDENTIFIER_2]", "a@b@c -> [EMAIL_4]"}));
}

TEST(BuildPreview, TermEntriesComeBeforeWordEntries) {
  // Term entries come first even though the email comes first in the text.
  const PrivacyPreview preview = safe("x@y.z Brandt", {"Brandt"});
  EXPECT_EQ(preview.masked_items, (Strings{"Brandt -> [SENSITIVE_1]", "x@y.z -> [EMAIL_1]"}));
}

TEST(BuildPreview, ParagraphsBecomeOneLineAndEmptyContentEndsAtContext) {
  // Leading and trailing whitespace is dropped, and blank lines, tabs, CRLF and an em space each
  // collapse to one space.
  EXPECT_EQ(context_of(safe("  First para.\n\nSecond\tpara.\r\n\u2003Third.  \n", {})),
            "First para. Second para. Third.");
  // Empty content still yields the full head, a zero character count and no masked entries, even
  // with a term supplied.
  const PrivacyPreview empty = safe("", {"Brandt"});
  EXPECT_TRUE(empty.payload.ends_with("\nContext:\n"));
  EXPECT_EQ(empty.input_chars, 0u);
  EXPECT_TRUE(empty.masked_items.empty());
}

// Each case sits one character on either side of an action's budget. Over budget, the context
// keeps the first budget/2 and the last budget/3 characters around the marker. For 901 characters
// under RewriteFormal (budget 900), that keeps characters 0 to 449 and 601 to 900.
TEST(BuildPreview, CompressionAtTheBudgetCountsCharactersNotBytes) {
  // Multi-byte text: "é" (2 bytes), "€" (3 bytes), "𝛼" (4 bytes), cycled.
  const std::string cycle[] = {"é", "€", "𝛼", "a"};
  auto text_of = [&](std::size_t chars) {
    std::string text;
    for (std::size_t i = 0; i < chars; ++i) text += cycle[i % 4];
    return text;
  };
  struct Case {
    ReviewAction action;
    std::size_t chars;
    bool compressed;
  };
  const std::vector<Case> cases = {
      {ReviewAction::RewriteFormal, 900, false},  {ReviewAction::RewriteFormal, 901, true},
      {ReviewAction::Summarize, 1200, false},     {ReviewAction::Summarize, 1201, true},
      {ReviewAction::ArgumentCheck, 1500, false}, {ReviewAction::SuggestStructure, 1501, true},
  };
  for (const Case& c : cases) {
    const std::string text = text_of(c.chars);
    const PrivacyPreview preview = safe(text, {}, {}, c.action);
    const std::size_t budget = budget_of(c.action);
    const std::string expected = c.compressed ? std::string(utf8::first_chars(text, budget / 2)) +
                                                    " [middle removed by Corvel compression] " +
                                                    std::string(utf8::last_chars(text, budget / 3))
                                              : text;
    EXPECT_EQ(context_of(preview), expected) << c.chars;
    // input_chars counts characters of the original text, not its bytes.
    EXPECT_EQ(preview.input_chars, c.chars);
    EXPECT_EQ(preview.outgoing_chars, utf8::char_count(preview.payload));
  }
  // The first 450 and last 300 characters, checked independently of utf8 helpers.
  const PrivacyPreview cut = safe(text_of(901), {});
  const std::string context = context_of(cut);
  std::string head, tail;
  for (std::size_t i = 0; i < 450; ++i) head += cycle[i % 4];
  for (std::size_t i = 601; i < 901; ++i) tail += cycle[i % 4];
  EXPECT_EQ(context, head + " [middle removed by Corvel compression] " + tail);
}

// Malformed bytes pass through untouched while the term and the email around them are still
// masked. Each stray byte counts as one character, which gives 18 here.
TEST(BuildPreview, MalformedUtf8IsCarriedWithoutHarm) {
  const std::string content = "ok \xC3 Brandt \xFF\xFE x@y";
  const PrivacyPreview preview = safe(content, {"brandt"});
  EXPECT_EQ(context_of(preview), "ok \xC3 [SENSITIVE_1] \xFF\xFE [EMAIL_1]");
  EXPECT_EQ(preview.input_chars, 18u);
}

}  // namespace
}  // namespace corvel
