/*
 * Tests the completion helpers. completion_context finds the command argument under a cursor
 * offset. citation_items and environment_items build the candidates, filter_items ranks and caps
 * them, and file_items lists a project's files for file arguments. Context cases split the text at
 * the cursor, so the offset is the length of the part before it. Each case then checks the kind,
 * the typed prefix, whether a closing brace follows and where the prefix starts.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "latex/completion.hpp"

namespace corvel {
namespace {

// One cursor position. An empty kind means nothing should complete there. prefix is the part of
// the argument already typed, and closed says whether a closing brace follows the cursor.
struct ContextCase {
  std::string before;  // text before the cursor
  std::string after;   // text after it
  std::optional<CompletionKind> kind;
  std::string prefix;
  bool closed = false;
};

TEST(CompletionContext, FindsTheArgumentAtTheCursor) {
  // Only the last comma-separated item of a citation argument completes: the starred form and the
  // \citep form with an optional argument and a key list both still give a prefix. A \ref with a
  // comma, \section, a closed \cite and plain braces give nothing.
  const std::vector<ContextCase> cases = {
      {"see \\cite{", "", CompletionKind::Citation, "", false},
      {"see \\cite{Sle", "}", CompletionKind::Citation, "Sle", true},
      {"\\citep[p.~4]{a, Sl", "", CompletionKind::Citation, "Sl", false},
      {"\\cite*{", "", CompletionKind::Citation, "", false},
      {"Fig.~\\ref{fig:", "}", CompletionKind::Reference, "fig:", true},
      {"\\eqref{eq", "", CompletionKind::Reference, "eq", false},
      {"\\autoref{", "", CompletionKind::Reference, "", false},
      {"\\begin{ite", "", CompletionKind::Environment, "ite", false},
      // Elsewhere nothing completes.
      {"\\section{Intro", "", std::nullopt, "", false},
      {"\\cite{a} and ", "", std::nullopt, "", false},
      {"\\cite{a}\n", "", std::nullopt, "", false},
      {"\\ref{a, b", "", std::nullopt, "", false},
      {"plain {text", "", std::nullopt, "", false},
  };
  for (const ContextCase& test : cases) {
    SCOPED_TRACE(test.before + "|" + test.after);
    const std::string text = test.before + test.after;
    // The offset is the length of before, so the text after the cursor only matters as a possible
    // closing brace.
    const auto context = completion_context(text, test.before.size());
    // ASSERT ends the whole test on a mismatch, so *test.kind below is only reached when both
    // sides hold a value.
    ASSERT_EQ(context.has_value(), test.kind.has_value());
    if (!context) continue;
    EXPECT_EQ(context->kind, *test.kind);
    EXPECT_EQ(context->prefix, test.prefix);
    EXPECT_EQ(context->closed, test.closed);
    // begin is where the typed prefix starts. For example, see \cite{Sle has 13 characters before
    // the cursor and a 3-character prefix, so begin is 10.
    EXPECT_EQ(context->begin, test.before.size() - test.prefix.size());
  }
}

TEST(CompletionItems, KeysOnceWithTitlesAndFilteredByPrefixFirst) {
  const std::vector<BibEntry> entries = {{"smith2020", "article", "Sleep and study", "", "2020"},
                                         {"doe21", "book", "Planning", "", "2021"}};
  // Two default-constructed sources with only the key and title set. smith2020 is also a
  // bibliography key, while lee2019 is new.
  std::vector<ResearchSource> sources(2);
  sources[0].citation_key = "smith2020";
  sources[0].title = "A note on the same paper";
  sources[1].citation_key = "lee2019";
  sources[1].title = "Smithing schedules";
  // A key found in both the bibliography and a source is listed once and keeps the bibliography
  // title. Two entries plus one new source key therefore give three items.
  const auto items = citation_items(entries, sources);
  ASSERT_EQ(items.size(), 3U);
  EXPECT_EQ(items[2], (CompletionItem{"smith2020", "Sleep and study"}));
  // Keys that start with the text come before those that only contain it (here in a title).
  const auto filtered = filter_items(items, "SMITH", 8);
  ASSERT_EQ(filtered.size(), 2U);
  EXPECT_EQ(filtered[0].text, "smith2020");
  EXPECT_EQ(filtered[1].text, "lee2019");
  // Environment names go through the same filter, and itemize ranks first for ite.
  EXPECT_EQ(filter_items(environment_items(), "ite", 8).front().text, "itemize");
  // An empty prefix keeps every item, but the limit still caps the result, here from three items
  // to two.
  EXPECT_EQ(filter_items(items, "", 2).size(), 2U);
}

}  // namespace
}  // namespace corvel

namespace corvel {
namespace {

// \input and \include offer .tex files without their extension. \includegraphics offers images
// with the extension, whatever its case. \bibliography offers .bib names without the extension,
// and \addbibresource offers them with it. The .cls file is never offered, and references, which
// is not in files, comes from the sample project.
TEST(FileCompletion, FileArgumentsOfferTheProjectsFilesAsEachCommandNamesThem) {
  LatexProject project = LatexProject::sample();
  project.files = {{"sections/methods.tex", file_bytes("")},
                   {"figures/model.png", file_bytes("")},
                   {"figures/plot.PDF", file_bytes("")},
                   {"extra.bib", file_bytes("")},
                   {"acmart.cls", file_bytes("")}};
  struct Case {
    std::string text;  // the cursor at its end
    CompletionKind kind;
    std::vector<std::string> offered;
  };
  const Case cases[] = {
      {"\\input{sec", CompletionKind::TexFile, {"sections/methods"}},
      {"\\include{", CompletionKind::TexFile, {"sections/methods"}},
      {"\\includegraphics[width=3cm]{fig",
       CompletionKind::Picture,
       {"figures/model.png", "figures/plot.PDF"}},
      {"\\bibliography{references,ex", CompletionKind::BibFile, {"extra", "references"}},
      {"\\addbibresource{", CompletionKind::BibResource, {"extra.bib", "references.bib"}},
  };
  for (const Case& c : cases) {
    const auto context = completion_context(c.text, c.text.size());
    ASSERT_TRUE(context) << c.text;
    EXPECT_EQ(context->kind, c.kind) << c.text;
    std::vector<std::string> offered;
    for (const CompletionItem& item : file_items(project, context->kind))
      offered.push_back(item.text);
    EXPECT_EQ(offered, c.offered) << c.text;
  }
  // A comma ends completion in an \input argument. Offset 10 is the end of the text.
  EXPECT_FALSE(completion_context("\\input{a,b", 10));
}

}  // namespace
}  // namespace corvel
