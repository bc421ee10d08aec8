/*
 * Tests the scanners that pick checkable prose out of LaTeX source, plain drafts and bibliography
 * titles, and the incremental LaTeX rescan. Table-driven cases give an input and the exact word
 * list expected, in order. Escapes and accents come out as UTF-8 words, while each span's offsets
 * still point at the source as written. The rescan tests build a full word list from the old
 * scan's words, the rescan's fresh words and the shifted old tail, and require it to equal a full
 * scan of the edited text, resume points included.
 */
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "spelling/scanners.hpp"

namespace corvel::spelling {
namespace {

// Drops offsets so each case compares only the words, in scan order.
std::vector<std::string> words(const std::vector<WordSpan>& spans) {
  std::vector<std::string> out;
  for (const WordSpan& span : spans) out.push_back(span.word);
  return out;
}

using Words = std::vector<std::string>;

// The name becomes the test's suffix through the generator lambda, so it may hold only letters,
// digits and underscores.
struct LatexCase {
  std::string_view name;
  std::string_view source;
  Words checked;
};

class LatexProse : public ::testing::TestWithParam<LatexCase> {};

// The source is printed on failure so that a failing case shows its input next to both lists.
TEST_P(LatexProse, ChecksOnlyWhatAReaderReadsAsProse) {
  EXPECT_EQ(words(latex_words(GetParam().source)), GetParam().checked) << GetParam().source;
}

// Besides kept and dropped constructs, the cases fix the word rules. Single letters are never
// checked: a, b and c vanish. A word holding a digit is dropped whole, not split. Hyphens split a
// word. The typographic apostrophe yields the same word as the ASCII one, while quote marks and a
// trailing apostrophe are stripped. Decomposed accents come out composed, and accent commands,
// even with braces inside a word, become the accented letter. Unclosed inline math stops at the
// paragraph break.
INSTANTIATE_TEST_SUITE_P(
    Fragments, LatexProse,
    ::testing::Values(
        LatexCase{"plain_paragraph", "We recieve the data.", {"We", "recieve", "the", "data"}},
        LatexCase{"command_names", "\\noindent\\textbf{Bold} text", {"Bold", "text"}},
        LatexCase{"text_arguments",
                  "\\section{Intro}\\emph{stress}\\caption{Kinds}\\footnote{Notes}",
                  {"Intro", "stress", "Kinds", "Notes"}},
        LatexCase{
            "starred_section_and_short_title", "\\section*[Shrt]{Long title}", {"Long", "title"}},
        LatexCase{"citations",
                  "as in \\cite{kahneman}, \\citep[p.~5]{tversky} and \\citet*{zzx}",
                  {"as", "in", "and"}},
        LatexCase{"references_and_labels",
                  "see \\ref{fig:qwe} and \\eqref{eq:rty}\\label{sec:uio}",
                  {"see", "and"}},
        LatexCase{"files_and_packages",
                  "\\documentclass[a4paper]{artcle}\\usepackage{graphicx}\\input{chaptr}"
                  "\\include{appndx}\\includegraphics[width=3cm]{figur}",
                  {}},
        LatexCase{"environments_names", "\\begin{itemize}\\item One\\end{itemize}", {"One"}},
        LatexCase{"urls_and_links",
                  "\\url{http://exampl.org} \\href{http://qwz.org}{the site}",
                  {"the", "site"}},
        LatexCase{"option_brackets", "\\item[Label] Text\\\\[2pt] more", {"Text", "more"}},
        LatexCase{"inline_math", "so $x + alpha$ and \\(betta\\) hold", {"so", "and", "hold"}},
        LatexCase{"display_math", "a \\[gama\\] b $$delt$$ c", {}},
        LatexCase{"math_environments",
                  "\\begin{equation}qwe\\end{equation}\\begin{align*}rty\\end{align*} Done",
                  {"Done"}},
        LatexCase{"verbatim_and_listings",
                  "\\begin{verbatim}prnt\\end{verbatim}\\begin{lstlisting}fnc\\end{lstlisting}"
                  "\\begin{minted}{python}defn\\end{minted}\\verb|cde| Shown",
                  {"Shown"}},
        LatexCase{"comments", "Kept % dropd wordz\nNext", {"Kept", "Next"}},
        LatexCase{"escaped_percent_is_no_comment", "50\\% of wordz", {"of", "wordz"}},
        LatexCase{"words_with_digits", "H2O and x86 or COVID19 stay", {"and", "or", "stay"}},
        LatexCase{"hyphenated", "a well-known co-author", {"well", "known", "co", "author"}},
        LatexCase{"apostrophes",
                  "don't and don\xE2\x80\x99t, ``quoted'' researchers'",
                  {"don't", "and", "don't", "quoted", "researchers"}},
        LatexCase{
            "accented_nfc_and_nfd", "caf\xC3\xA9 cafe\xCC\x81", {"caf\xC3\xA9", "caf\xC3\xA9"}},
        LatexCase{"accent_commands",
                  "Schr\\\"odinger Schr\\\"{o}dinger Stra\\ss e na\\\"{\\i}ve",
                  {"Schr\xC3\xB6"
                   "dinger",
                   "Schr\xC3\xB6"
                   "dinger",
                   "Stra\xC3\x9F"
                   "e",
                   "na\xC3\xAF"
                   "ve"}},
        LatexCase{"braces_inside_a_word",
                  "Schr{\\\"o}dinger",
                  {"Schr\xC3\xB6"
                   "dinger"}},
        LatexCase{"unclosed_inline_math_ends_at_paragraph", "$x y\n\nAfter", {"After"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Offsets index the raw source, so the word rebuilt from an accent command spans the backslash and
// quote as written, and the next word begins where it stands in the text.
TEST(LatexProse, OffsetsPointAtTheWordAsWritten) {
  const std::string text = "Das Schr\\\"odinger Bild";
  const std::vector<WordSpan> found = latex_words(text);
  ASSERT_EQ(found.size(), 3U);
  EXPECT_EQ(text.substr(found[1].begin, found[1].end - found[1].begin), "Schr\\\"odinger");
  EXPECT_EQ(text.substr(found[2].begin, found[2].end - found[2].begin), "Bild");
}

struct DraftCase {
  std::string_view name;
  std::string_view draft;
  Words checked;
};

class DraftProse : public ::testing::TestWithParam<DraftCase> {};

// Drafts are plain text, so LaTeX commands are read as words. Only a bracketed token without
// spaces that holds a digit counts as a citation key; any other bracket is prose.
TEST_P(DraftProse, SkipsBracketedCitationsOnly) {
  EXPECT_EQ(words(draft_words(GetParam().draft)), GetParam().checked) << GetParam().draft;
}

// The case with a space inside the bracket keeps only ok, because the bracket is read as prose.
// Its single letter and its word with a digit drop out under the ordinary word rules, not as a
// key.
INSTANTIATE_TEST_SUITE_P(
    Drafts, DraftProse,
    ::testing::Values(
        DraftCase{"key_skipped", "As shown [smith-jones2020] here", {"As", "shown", "here"}},
        DraftCase{"key_with_colon_and_underscore", "see [sec:intro_2]", {"see"}},
        DraftCase{"bracketed_words_without_digit_are_prose", "[Smith] wrote", {"Smith", "wrote"}},
        DraftCase{"bracket_with_space_is_prose", "[a bword1] ok", {"ok"}},
        DraftCase{"unclosed_bracket", "an [open note", {"an", "open", "note"}},
        DraftCase{"latex_is_plain_text_in_the_draft", "\\emph{wordz}", {"emph", "wordz"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BibTitles, OnlyTitleFieldsAreRead) {
  const std::string bib =
      "@article{kahneman1979,\n"
      "  author = {Daniel Kahneman},\n"
      "  title = {Prospect Theroy: An {Analysis} of Decision},\n"
      "  booktitle = {Econometrica Procedings},\n"
      "  journal = {Econometrica},\n"
      "}\n"
      "@book{b2,\n  TITLE = \"Schr\\\"odinger's Cat\",\n  year = 2001\n}\n";
  // Only the field named exactly title is read, in any case and with braces or quotes. Inner
  // braces are dropped and the accent command becomes a letter, while author, booktitle and
  // journal are skipped even though they hold misspellings.
  EXPECT_EQ(words(bib_title_words(bib)),
            (Words{"Prospect", "Theroy", "An", "Analysis", "of", "Decision",
                   "Schr\xC3\xB6"
                   "dinger's",
                   "Cat"}));
  const std::vector<WordSpan> found = bib_title_words(bib);
  // Spans index the .bib text itself, so a flagged title word can be located in the file.
  EXPECT_EQ(bib.substr(found[1].begin, found[1].end - found[1].begin), "Theroy");
}

}  // namespace
}  // namespace corvel::spelling

namespace corvel::spelling {
namespace {

// A scan taken up again after an edit must find exactly what a scan of the whole new text finds.
void expect_rescan_matches(const std::string& before, std::size_t pos, std::size_t removed,
                           const std::string& insertion) {
  std::string after = before;
  after.replace(pos, removed, insertion);
  // Besides the edit's position, removed length and inserted length, the old scan's resume points
  // are the only state rescan_latex gets.
  const LatexScan old = scan_latex(before);
  const LatexRescan rescan = rescan_latex(old.resume_points, after, pos, removed, insertion.size());
  // The old words before the part read again, the fresh ones, the old ones after it moved.
  std::vector<WordSpan> words;
  for (const WordSpan& word : old.words) {
    // Old words that start before rescan.from are kept unchanged, because the rescan only
    // reproduces text from that offset on.
    if (word.begin < rescan.from) words.push_back(word);
  }
  words.insert(words.end(), rescan.words.begin(), rescan.words.end());
  for (const WordSpan& word : old.words) {
    // When old_to is set, old words at or past it are moved by the net change: removing 2 and
    // inserting 3 moves each by +1. Without old_to no old tail is kept, so the fresh words must
    // cover everything to the end.
    if (rescan.old_to && word.begin >= *rescan.old_to) {
      words.push_back({word.begin - removed + insertion.size(),
                       word.end - removed + insertion.size(), word.word});
    }
  }
  const LatexScan whole = scan_latex(after);
  ASSERT_EQ(words, whole.words) << "edit at " << pos << " of " << before;
  // The resume points must also equal a full scan's, so that they can seed the next rescan as if
  // they came from a full scan.
  ASSERT_EQ(rescan.resume_points, whole.resume_points) << "edit at " << pos;
}

// One text holds each construct whose state can carry across lines or paragraphs: a section,
// inline math with a citation, an equation environment, an item option list spanning two lines, a
// comment, verbatim, and blank lines between paragraphs.
const std::string kPaper =
    "\\section{Intro}\nWe recieve data.\n\nA second paragraph with $x$ and \\cite{k1}.\n\n"
    "\\begin{equation}\n  a = b\n\\end{equation}\n\nThen \\item[Label text] more words\n"
    "over two lines.\n\n% a comment line\nPlain prose here.\n\n\\begin{verbatim}\nraw\n"
    "\\end{verbatim}\n\nLast paragraph.\n";

TEST(LatexRescan, MatchesAWholeScanAfterEditsThatChangeWhatFollows) {
  const struct {
    const char* anchor;  // the edit goes before the first occurrence
    std::size_t removed;
    const char* insertion;
  } edits[] = {
      {"A second", 0, "$"},                     // opens math that runs to the paragraph's end
      {"Plain prose", 0, "\\begin{verbatim}"},  // hides everything up to the old \end
      {"Label text]", 11, "Label text"},        // an option list that no longer closes
      {"\n\nA second", 1, ""},                  // two paragraphs become one
      {"We recieve", 0, "\n\n"},                // one becomes two
      {"raw", 3, "\\end{verbatim} free words"},
      {"Last", 0, "\\["},  // display math to the end
      {"We", 2, "Wee"},
  };
  // Each edit lands at the first occurrence of its anchor in kPaper. Most are chosen so that the
  // scanner state after the edit differs from before, which forces the rescan to read past the
  // edited paragraph.
  for (const auto& edit : edits) {
    const std::size_t at = kPaper.find(edit.anchor);
    ASSERT_NE(at, std::string::npos) << edit.anchor;
    expect_rescan_matches(kPaper, at, edit.removed, edit.insertion);
  }
}

TEST(LatexRescan, MatchesAWholeScanAfterManySmallEdits) {
  // A fixed sequence of one-character edits anywhere, with the characters that open and close
  // constructs among them.
  const std::string pieces[] = {"$",
                                "{",
                                "}",
                                "[",
                                "]",
                                "\\",
                                "%",
                                "\n",
                                "\n\n",
                                "a",
                                " ",
                                "\\[",
                                "\\begin{equation}",
                                "\\end{equation}",
                                "e"};
  std::string text = kPaper;
  // A fixed linear congruential generator with a constant seed, so every run makes the same 400
  // edits and any failure reproduces.
  unsigned state = 12345;
  const auto next = [&state](unsigned bound) {
    state = state * 1103515245U + 12345U;
    // Unsigned arithmetic wraps on overflow. The low 8 bits are shifted away because the lowest
    // bits of such a recurrence repeat with short periods.
    return (state >> 8) % bound;
  };
  for (int i = 0; i < 400; ++i) {
    // pos ranges from 0 through size, so insertion at the very end is covered.
    const std::size_t pos = next(static_cast<unsigned>(text.size() + 1));
    // Up to 2 characters are removed, clamped so the range never passes the end; at pos equal to
    // size nothing is removed.
    const std::size_t removed = std::min<std::size_t>(next(3), text.size() - pos);
    const std::string& insertion = pieces[next(std::size(pieces))];
    expect_rescan_matches(text, pos, removed, insertion);
    // An ASSERT inside the helper returns only from the helper, so the loop checks for a fatal
    // failure itself. It stops rather than editing on from a state already known to be wrong.
    if (::testing::Test::HasFatalFailure()) return;
    // The edit is applied so the next one builds on it, and edits interact as they pile up.
    text.replace(pos, removed, insertion);
  }
}

TEST(LatexRescan, ReadsOnlyTheEditedParagraphsOfALongText) {
  std::string text;
  // Each paragraph is 22 bytes and three words; i = 27 gives Paragraph bbc words. followed by a
  // blank line.
  for (int i = 0; i < 2000; ++i)
    text += "Paragraph " + std::string(1, 'a' + i % 26) + "bc words.\n\n";
  // 2000 paragraphs of 22 bytes give 44000 bytes, so the insertion lands at offset 22000, the
  // start of paragraph 1000, far from both ends.
  const std::size_t pos = text.size() / 2;
  std::string after = text;
  after.insert(pos, "x");
  expect_rescan_matches(text, pos, 0, "x");
  const LatexRescan rescan = rescan_latex(scan_latex(text).resume_points, after, pos, 0, 1);
  // Under 64 bytes is fewer than three 22-byte paragraphs, so the rescan must stop near the edit
  // instead of reading on to the end.
  EXPECT_LT(rescan.to - rescan.from, 64U);
  // A paragraph holds three words, so at most about one paragraph may be scanned afresh.
  EXPECT_LE(rescan.words.size(), 4U);
}

}  // namespace
}  // namespace corvel::spelling
