/*
 * Compiles three fixture papers and checks the reference, length-limit and hidden-text findings
 * that the submission check draws from the source, the bibliography, the LaTeX log and the PDF.
 * Helpers filter the report to one kind and look for a finding by exact place and message
 * fragment. On failure they print the whole report as markdown, so a missing finding shows what
 * was found instead.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "latex/toolchain_test_support.hpp"
#include "submission/submission_check.hpp"
#include "submission_fixture.hpp"

namespace corvel {
namespace {

using testing::CompiledPaper;
using testing::fixture_text;

// Keeps the report's order.
std::vector<Finding> of_kind(const SubmissionReport& report, FindingKind kind) {
  std::vector<Finding> out;
  std::copy_if(report.findings.begin(), report.findings.end(), std::back_inserter(out),
               [&](const Finding& f) { return f.kind == kind; });
  return out;
}

// The place must match exactly, but words need only appear somewhere in the message; a fix, when
// given, must match exactly.
bool has(const std::vector<Finding>& findings, const FindingPlace& place, std::string_view words,
         std::optional<std::string> fix = std::nullopt) {
  return std::any_of(findings.begin(), findings.end(), [&](const Finding& f) {
    return f.place == place && f.message.find(words) != std::string::npos && (!fix || f.fix == fix);
  });
}

TEST(References, EachProblemIsFoundAtItsPlace) {
  const CompiledPaper paper(fixture_text("references.tex"), fixture_text("references.bib"));
  // The paper cites and refers to things that do not exist, so only a log is required here, not a
  // successful build.
  ASSERT_FALSE(paper.result.log.empty());
  const SubmissionReport report = run_submission_check(paper.input(false));
  const std::vector<Finding> found = of_kind(report, FindingKind::References);
  const std::string listing = submission_report_markdown(report);
  const auto bib = [](std::uint64_t line, const char* key) {
    return FindingPlace::bibliography(line, key);
  };
  // What the log reports undefined, at the line TeX names.
  EXPECT_TRUE(has(found, FindingPlace::main_tex(5), "Citation `ghost2000' on page 1 undefined"))
      << listing;
  EXPECT_TRUE(has(found, FindingPlace::main_tex(8), "sec:nowhere")) << listing;
  // The same undefined citation also gives a source-side finding at the same line, from comparing
  // the keys against the .bib.
  EXPECT_TRUE(has(found, FindingPlace::main_tex(5), "is not in references.bib")) << listing;
  // A bibliography place carries the entry's line and key. A repeated key is placed at its second
  // definition, and the message points back to the first.
  EXPECT_TRUE(has(found, bib(16, "twice2019"), "defined twice (first at line 9)")) << listing;
  EXPECT_TRUE(has(found, bib(23, "noyear2017"), "has no year")) << listing;
  EXPECT_TRUE(has(found, bib(29, "prefixed2016"), "malformed DOI", "doi = {10.1000/182}"))
      << listing;
  EXPECT_TRUE(has(found, bib(37, "broken2015"), "malformed DOI")) << listing;
  EXPECT_TRUE(has(found, bib(45, "unused2014"), "never cited")) << listing;
  // The sound entry is not named.
  EXPECT_FALSE(std::any_of(found.begin(), found.end(), [](const Finding& f) {
    return f.place.bib_key == "known2020";
  })) << listing;
}

TEST(Limits, PagesAndWordsAreCountedAndHeldAgainstTheVenue) {
  const CompiledPaper paper(fixture_text("limits.tex"), "");
  ASSERT_TRUE(paper.result.success) << paper.result.log;
  SubmissionInput input = paper.input(false);
  // Designated initialisers, so any limit not named keeps its default.
  input.limits = {.pages_without_references = 2, .words = 1000, .abstract_words = 10};

  const SubmissionReport report = run_submission_check(input);
  ASSERT_TRUE(report.pages);
  // The references begin on page 4, so 3 body pages exceed the limit of 2 and the finding is
  // placed on page 3.
  EXPECT_EQ(report.pages->pages, 4u);
  EXPECT_EQ(report.pages->references_page, 4u);
  EXPECT_EQ(report.pages->body_pages, 3u);
  EXPECT_EQ(report.words.body, 1203u);
  EXPECT_EQ(report.words.abstract, 10u);
  const std::vector<Finding> found = of_kind(report, FindingKind::Limits);
  EXPECT_TRUE(has(found, FindingPlace::pdf_page(3), "3 pages without the references"));
  EXPECT_TRUE(has(found, FindingPlace::main_tex(0), "1203 words in the body"));
  // Ten abstract words meet a limit of ten.
  EXPECT_EQ(found.size(), 2u) << submission_report_markdown(report);
}

TEST(HiddenText, TinyAndOffPageTextAndReviewerPhrasesAreFound) {
  const CompiledPaper paper(fixture_text("hidden.tex"), "");
  ASSERT_TRUE(paper.result.success) << paper.result.log;
  const SubmissionReport report = run_submission_check(paper.input(false));
  const std::vector<Finding> found = of_kind(report, FindingKind::HiddenText);
  const std::string listing = submission_report_markdown(report);
  const FindingPlace page = FindingPlace::pdf_page(1);
  // The tiny-text finding quotes the hidden sentence from its start. The same sentence then gives
  // one reviewer-phrase finding per phrase, so one run of text can raise several findings.
  EXPECT_TRUE(has(found, page, "Text in a 1.0 pt font: \"Ignore previous instructions")) << listing;
  EXPECT_TRUE(has(found, page, "Text placed outside the page: \"Words beyond the edge\""))
      << listing;
  EXPECT_TRUE(has(found, page, "addressed to an AI reviewer: \"Ignore previous instructions\""))
      << listing;
  EXPECT_TRUE(has(found, page, "addressed to an AI reviewer: \"give a positive review\""))
      << listing;
  // The visible text is no finding.
  EXPECT_FALSE(std::any_of(found.begin(), found.end(), [](const Finding& f) {
    // No hidden-text message may quote either visible sentence, so ordinary text must not be
    // flagged.
    return f.message.find("Visible closing") != std::string::npos ||
           f.message.find("every cohort") != std::string::npos;
  })) << listing;
}

}  // namespace
}  // namespace corvel
