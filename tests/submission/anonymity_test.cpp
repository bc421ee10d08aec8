/*
 * Compiles the double-blind fixtures into real PDFs and checks that the submission check reports
 * each planted anonymity leak at its exact place, whether in main.tex, in the bibliography or in
 * the PDF. A clean twin must give no anonymity finding. Both papers include one figure, which is
 * compiled once and shared. The leaky paper takes that figure from a folder path with a user-name
 * segment, so the path recorded in the PDF is itself a leak to be found.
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
using testing::replaced;

// The figure both papers include: a one-page PDF compiled once.
const std::filesystem::path& figure_pdf() {
  // The directory is a static declared before the path, so the copied file lives as long as the
  // test binary. The lambda runs only on the first call.
  static testing::TempDir dir;
  static const std::filesystem::path pdf = [] {
    CompiledPaper figure(fixture_text("figure.tex"), "");
    EXPECT_TRUE(figure.result.success) << figure.result.log;
    const std::filesystem::path target = dir.path() / "figure.pdf";
    // The PDF is copied into the long-lived directory because figure is local to the lambda.
    std::filesystem::copy_file(*figure.result.pdf, target);
    return target;
  }();
  return pdf;
}

// True when one finding has the kind, the exact place and a message containing words; if fix is
// given, that same finding's fix must equal it.
bool has_finding(const SubmissionReport& report, FindingKind kind, const FindingPlace& place,
                 std::string_view words, std::optional<std::string> fix = std::nullopt) {
  return std::any_of(report.findings.begin(), report.findings.end(), [&](const Finding& f) {
    return f.kind == kind && f.place == place && f.message.find(words) != std::string::npos &&
           (!fix || f.fix == fix);
  });
}

std::string listing(const SubmissionReport& report) {
  return submission_report_markdown(report);
}

TEST(DoubleBlindPaper, EveryPlantedLeakIsFoundWhereItIs) {
  // The figure comes from a folder under a home folder that names the author.
  testing::TempDir home;
  // The folder imitates a home directory inside the temporary one, so the recorded figure path
  // holds a user-name segment.
  const std::filesystem::path folder = home.path() / "home" / "jkowalski" / "plots";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(figure_pdf(), folder / "recording.pdf");
  const CompiledPaper paper(
      replaced(fixture_text("blind_leaky.tex"), "@FIGURE@", (folder / "recording.pdf").string()),
      fixture_text("blind_leaky.bib"));
  ASSERT_TRUE(paper.result.success) << paper.result.log;
  SubmissionInput input = paper.input(true);
  input.sensitive_terms = {"Jane Kowalski"};

  const SubmissionReport report = run_submission_check(input);
  // pdf_problem holds a message when the PDF could not be read, and the PDF findings below need it
  // to be empty.
  ASSERT_FALSE(report.pdf_problem) << *report.pdf_problem;
  const auto line = [](std::uint64_t n) { return FindingPlace::main_tex(n); };
  // The places are exact fixture lines, so editing blind_leaky.tex moves them. The pdfauthor
  // finding also carries a fix that empties the field.
  EXPECT_TRUE(has_finding(report, FindingKind::Anonymity, line(3), "pdfauthor", "pdfauthor={}"))
      << listing(report);
  EXPECT_TRUE(has_finding(report, FindingKind::Anonymity, line(4), "github.com/jkowalski"))
      << listing(report);
  // The same line gives a second finding, which marks that the leak sits in a comment.
  EXPECT_TRUE(has_finding(report, FindingKind::Anonymity, line(4), "(in a comment)"));
  EXPECT_TRUE(has_finding(report, FindingKind::Anonymity, line(13), "our previous work"))
      << listing(report);
  EXPECT_TRUE(has_finding(report, FindingKind::Anonymity, line(16), "Jane Kowalski"))
      << listing(report);
  EXPECT_TRUE(has_finding(report, FindingKind::Anonymity, line(23), "cknowledgements"))
      << listing(report);
  EXPECT_TRUE(has_finding(report, FindingKind::Anonymity,
                          FindingPlace::bibliography(2, "kowalski2020"), "Jane Kowalski"))
      << listing(report);
  // The PDF half: its document information, the figure's recorded path, its text.
  EXPECT_TRUE(has_finding(report, FindingKind::Anonymity, FindingPlace::pdf(), "Author"))
      << listing(report);
  // The figure's recorded path on page 1 comes with a pdfTeX setting as its fix.
  EXPECT_TRUE(has_finding(report, FindingKind::Anonymity, FindingPlace::pdf_page(1),
                          "/home/jkowalski/plots/recording.pdf", "\\pdfsuppressptexinfo=-1"))
      << listing(report);
  EXPECT_TRUE(
      has_finding(report, FindingKind::Anonymity, FindingPlace::pdf_page(1), "in the PDF's text"))
      << listing(report);
}

TEST(DoubleBlindPaper, TheCleanTwinHasNoAnonymityFinding) {
  testing::TempDir unused;
  // The clean twin places the shared figure beside its source under a relative name, so the source
  // names no folder.
  const CompiledPaper paper(replaced(fixture_text("blind_clean.tex"), "@FIGURE@", "recording.pdf"),
                            fixture_text("blind_clean.bib"), figure_pdf(), "recording.pdf");
  ASSERT_TRUE(paper.result.success) << paper.result.log;
  SubmissionInput input = paper.input(true);
  input.sensitive_terms = {"Jane Kowalski"};

  const SubmissionReport report = run_submission_check(input);
  ASSERT_FALSE(report.pdf_problem) << *report.pdf_problem;
  // Other kinds of finding may appear; only anonymity findings are counted.
  EXPECT_EQ(std::count_if(report.findings.begin(), report.findings.end(),
                          [](const Finding& f) { return f.kind == FindingKind::Anonymity; }),
            0)
      << listing(report);
}

}  // namespace
}  // namespace corvel
