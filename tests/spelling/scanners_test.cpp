#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "spelling/scanners.hpp"

namespace corvel::spelling {
namespace {

std::vector<std::string> words(const std::vector<WordSpan>& spans) {
  std::vector<std::string> out;
  for (const WordSpan& span : spans) out.push_back(span.word);
  return out;
}

using Words = std::vector<std::string>;

struct LatexCase {
  std::string_view name;
  std::string_view source;
  Words checked;
};

class LatexProse : public ::testing::TestWithParam<LatexCase> {};

TEST_P(LatexProse, ChecksOnlyWhatAReaderReadsAsProse) {
  EXPECT_EQ(words(latex_words(GetParam().source)), GetParam().checked) << GetParam().source;
}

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

TEST_P(DraftProse, SkipsBracketedCitationsOnly) {
  EXPECT_EQ(words(draft_words(GetParam().draft)), GetParam().checked) << GetParam().draft;
}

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
  EXPECT_EQ(words(bib_title_words(bib)),
            (Words{"Prospect", "Theroy", "An", "Analysis", "of", "Decision",
                   "Schr\xC3\xB6"
                   "dinger's",
                   "Cat"}));
  const std::vector<WordSpan> found = bib_title_words(bib);
  EXPECT_EQ(bib.substr(found[1].begin, found[1].end - found[1].begin), "Theroy");
}

}  // namespace
}  // namespace corvel::spelling
