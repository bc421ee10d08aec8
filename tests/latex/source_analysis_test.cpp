#include "latex/source_analysis.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvel {
namespace {

using Strings = std::vector<std::string>;

TEST(ValueAfterCommand, FollowsTheFirstExactPatternAndBalancesBraces) {
  struct Case {
    std::string line;
    std::string name;
    std::optional<std::string> value;
  };
  const std::vector<Case> cases = {
      {"\\section{ Intro }", "section", "Intro"},
      {"\\section{The {GPU} era} more", "section", "The {GPU} era"},
      {"\\section*{Intro}", "section", std::nullopt},
      {"\\subsection{Deep}", "section", std::nullopt},
      {"\\section{}", "section", ""},
      {"\\section{Open {never closed}", "section", std::nullopt},
      {"\\label{a} \\label{b}", "label", "a"},
      {"no command here", "label", std::nullopt},
      {"\\section{Ünïcödé\u00a0}", "section", "Ünïcödé"},  // NBSP is White_Space
  };
  for (const Case& c : cases) {
    EXPECT_EQ(value_after_command(c.line, c.name), c.value) << c.line;
  }
}

TEST(ValuesAfterCommands, SplitsAtCommasSortsByBytesAndDeduplicates) {
  const std::string text =
      "\\cite{b, a}\n\\citep{Zeta,a}\n\\cite[p.~5]{x1}\n\\cite{ , }\\citet{c}\\cite{unclosed";
  EXPECT_EQ(values_after_commands(text, {"cite", "citep"}), (Strings{"Zeta", "a", "b"}));
  EXPECT_EQ(values_after_commands(text, {"citet"}), (Strings{"c"}));
  EXPECT_EQ(values_after_commands("", {"cite"}), Strings{});
}

TEST(ExtractLabels, ComeOutOnceInByteOrder) {
  const std::string text = "\\label{sec:b}\\label{Sec:a}\n\\label{sec:b}\n\\label{sec:a}";
  EXPECT_EQ(extract_labels(text), (Strings{"Sec:a", "sec:a", "sec:b"}));
}

// Optional arguments and starred forms still cite their keys (plain values_after_commands
// would miss them).
TEST(ExtractCitedKeys, RecognisesStarsAndOptionalArguments) {
  const std::string text =
      "\\cite[p.~5]{withpage} \\citep[see][]{two, opts} \\cite*{starred}\n"
      "\\textcite{plain}\\parencite [chap. 2] {spaced} \\citeauthor{notacite}\n"
      "\\autocite[{a]b}]{bracedopt}\\citet{x}\\citet{x}\\cite{unterminated";
  EXPECT_EQ(extract_cited_keys(text),
            (Strings{"bracedopt", "opts", "plain", "spaced", "starred", "two", "withpage", "x"}));
  EXPECT_EQ(values_after_commands(text, {"cite"}), Strings{});
}

// An optional argument that never closes swallows the rest of its paragraph, as in TeX, and is
// never scanned again from each later citation (which took quadratic time).
TEST(ExtractCitedKeys, ARunawayOptionalArgumentEndsAtItsParagraph) {
  const std::string text =
      "\\cite[{open] never closes \\cite{lost}\n  \t\n\\cite{kept} "
      "\\cite[note]\\cite{inner} \\cite[p.~1 \\cite{also_lost}";
  EXPECT_EQ(extract_cited_keys(text), (Strings{"inner", "kept"}));
  EXPECT_EQ(extract_cited_keys("\\cite[a\nb]{spans_a_line}"), Strings{"spans_a_line"});
  EXPECT_EQ(extract_cited_keys("\\cite[a\n\n]{after_a_blank_line}"), Strings{});
}

TEST(ExtractOutline, LevelsTitlesAndNearbyLabels) {
  const std::string text =
      "\\section{A}\\part{P}\n"  // part wins on a line holding both
      "\\section{Intro}\n"
      "text\n"
      "\n"
      "\\label{sec:intro}\n"  // three lines below: taken
      "\\subsection{Far}\n"
      "a\nb\nc\n"
      "\\label{too-far}\n"  // four lines below: not taken
      "\\section*{Starred}\n"
      "\\paragraph{Para}\\label{own}\r\n"
      "\\chapter{Ch}\n"
      "\\subsubsection{Sub}\n"  // the label of a heading line below still counts
      "\\label{sub}\n"
      "\\section{Broken\n"
      "\\section{Broken} \\subsection{Fine}\n";
  const std::vector<LatexOutlineItem> expected = {
      {0, "P", std::nullopt},      {2, "Intro", "sec:intro"}, {3, "Far", std::nullopt},
      {5, "Para", "own"},          {1, "Ch", "sub"},          {4, "Sub", "sub"},
      {2, "Broken", std::nullopt},
  };
  EXPECT_EQ(extract_outline(text), expected);
  EXPECT_TRUE(extract_outline("").empty());
}

TEST(ExtractOutline, AHeadingWhoseFirstPatternDoesNotCloseFallsToLaterCommands) {
  // The first \section{ never closes on the line, so section gives no value; subsection does.
  EXPECT_EQ(extract_outline("\\section{open \\subsection{Inner}"),
            (std::vector<LatexOutlineItem>{{3, "Inner", std::nullopt}}));
}

TEST(ExtractField, WholeNamesBalancedBracesAndBareValues) {
  struct Case {
    std::string entry;
    std::string name;
    std::optional<std::string> value;
  };
  const std::vector<Case> cases = {
      {", title = {Plain}", "title", "Plain"},
      {", TITLE = \"Quoted\"", "title", "Quoted"},
      {", title = {The {GPU} method},", "title", "The {GPU} method"},
      // The booktitle must not be read as the title.
      {", booktitle = {Proceedings}, title = {Own title}", "title", "Own title"},
      {", booktitle = {Proceedings}", "title", std::nullopt},
      {", titleaddon = {Extra}, title = {Real}", "title", "Real"},
      {", note = {see the title page}, year = 2020", "title", std::nullopt},
      {", sub_title = {x}, my-title = {y}", "title", std::nullopt},
      // A bare value ends at the comma, the entry's closing brace or the line break.
      {", year = 2024\n}\n", "year", "2024"},
      {", year = 2024}", "year", "2024"},
      {", year = 2024, month = jan", "year", "2024"},
      {", month = jan\r\n, year={1999}", "month", "jan"},
      {", title = {never closed", "title", std::nullopt},
      {", title = ", "title", std::nullopt},
      {", title", "title", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(extract_field(c.entry, c.name), c.value) << c.entry;
  }
}

TEST(ExtractBibEntries, ParsesSortsStablyAndStopsAtAnUnfinishedEntry) {
  const std::string bib =
      "Preamble text is ignored.\n"
      "@Article{ zeta ,\n  title = {Zeta paper},\n  author = {Doe, Jane},\n  year = 2024\n}\n"
      "@inproceedings{alpha,\n  booktitle = {Conf},\n  title = {Alpha {GPU} study},\n"
      "  year = {2021}\n}\n"
      "@comment{dup, title = {first}}\n"
      "@book (dup, title = \"second\")\n"
      "@misc{nocomma}\n";
  const std::vector<BibEntry> entries = extract_bib_entries(bib);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0], (BibEntry{"alpha", "inproceedings", "Alpha {GPU} study", "", "2021"}));
  EXPECT_EQ(entries[1], (BibEntry{"dup", "comment", "first", "", ""}));
  EXPECT_EQ(entries[2], (BibEntry{"dup", "book", "second", "", ""}));
  EXPECT_EQ(entries[3], (BibEntry{"zeta", "Article", "Zeta paper", "Doe, Jane", "2024"}));
  EXPECT_TRUE(extract_bib_entries("").empty());
  EXPECT_TRUE(extract_bib_entries("no entries at all").empty());
}

TEST(TexWordCount, CountsWordsOutsideCommandNames) {
  struct Case {
    std::string text;
    std::uint64_t words;
  };
  const std::vector<Case> cases = {
      {"", 0},
      {"\\textbf{Bold} move, 2024!", 3},
      {"\\usepackage[margin=1in]{geometry}", 1},
      {"don't stop-gap", 4},
      {"% a comment\nline", 3},
      {"\\\\ two\\newline\tthree", 2},
      {"Größe naïve café", 3},
      {"数据 ١٢٣ Ⅻ ½", 4},     // CJK letters, Arabic-Indic digits, Nl and No numbers
      {"a\u00a0b\u2003c", 3},  // Unicode spaces separate words
      {"x\\cmd\u00a0y", 2},    // a Unicode space ends a command name
      {"€uro", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tex_word_count(c.text), c.words) << c.text;
  }
}

// Only the changed lines are counted again: edits that join, split or reach into words and
// command names must come to the same count as counting the whole text.
TEST(TexWordCount, AfterAnEditEqualsACountOfTheWhole) {
  const std::string before =
      "\\section{Sleep} study\n"
      "Naïve participants slept \\cite{key1}.\n"
      "\\textbf{Bold} move\n"
      "last line without a feed";
  struct Edit {
    const char* name;
    std::string_view find;
    std::string_view replace;
  };
  const std::vector<Edit> edits = {
      {"a letter typed into a word", "slept", "sleptt"},
      {"a space splits a word", "participants", "partic ipants"},
      {"a line feed joins two lines", " study\n", " study"},
      {"a line feed splits a command name", "\\textbf", "\\text\nbf"},
      {"a backslash turns a word into a command", "move", "\\move"},
      {"a Unicode space separates words", "Naïve participants", "Naïve\u00a0x participants"},
      {"a whole line added", "\\textbf", "Three more words\n\\textbf"},
      {"a whole line removed", "Naïve participants slept \\cite{key1}.\n", ""},
      {"the last line changed", "without a feed", "without"},
      {"a line feed added at the end", "a feed", "a feed\n"},
      {"everything replaced", before, "one two"},
      {"nothing changed", "", ""},
  };
  const std::uint64_t before_words = tex_word_count(before);
  for (const Edit& edit : edits) {
    std::string after = before;
    after.replace(after.find(edit.find), edit.find.size(), edit.replace);
    EXPECT_EQ(tex_word_count_after_edit(before, before_words, after), tex_word_count(after))
        << edit.name;
  }
}

}  // namespace
}  // namespace corvel
