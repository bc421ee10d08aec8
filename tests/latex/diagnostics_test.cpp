#include "latex/diagnostics.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace corvel {
namespace {

using Sev = DiagnosticSeverity;
using Diags = std::vector<LatexDiagnostic>;

LatexProject project_of(std::string main_tex, std::string bibliography) {
  LatexProject project;
  project.main_tex = std::move(main_tex);
  project.bibliography = std::move(bibliography);
  return project;
}

TEST(SeverityLabels, AreTheShownTexts) {
  EXPECT_EQ(label_of(Sev::Error), "Error");
  EXPECT_EQ(label_of(Sev::Warning), "Warning");
  EXPECT_EQ(label_of(Sev::Info), "Info");
}

TEST(Preflight, TheSampleProjectIsClean) {
  EXPECT_EQ(preflight_diagnostics(LatexProject::sample()), Diags{});
}

TEST(Preflight, MarkersFirstThenMissingKeysThenUncitedEntries) {
  const LatexProject project = project_of(
      "\\cite{zed} \\cite{zed,alpha}\\citep{zed} \\textcite{known}",
      "@article{unused2,}\n@article{known, title={K}}\n@book{unused1,}\n@misc{unused1,}\n");
  const Diags expected = {
      {Sev::Error, std::nullopt, "Missing \\begin{document}."},
      {Sev::Error, std::nullopt, "Missing \\end{document}."},
      {Sev::Warning, std::nullopt,
       "Citation key `alpha` is used in main.tex but missing from references.bib."},
      {Sev::Warning, std::nullopt,
       "Citation key `zed` is used in main.tex but missing from references.bib."},
      {Sev::Info, std::nullopt, "BibTeX key `unused1` is available but not cited."},
      {Sev::Info, std::nullopt, "BibTeX key `unused1` is available but not cited."},
      {Sev::Info, std::nullopt, "BibTeX key `unused2` is available but not cited."},
  };
  EXPECT_EQ(preflight_diagnostics(project), expected);
}

TEST(Preflight, MarkersInsideCommentsCountAndKeysAreCaseSensitive) {
  const LatexProject project =
      project_of("% \\begin{document}\n% \\end{document}\n\\cite{Key}", "@article{key,}\n");
  const Diags expected = {
      {Sev::Warning, std::nullopt,
       "Citation key `Key` is used in main.tex but missing from references.bib."},
      {Sev::Info, std::nullopt, "BibTeX key `key` is available but not cited."},
  };
  EXPECT_EQ(preflight_diagnostics(project), expected);
}

// Keys cited with an optional argument or a star are cited: neither reported as uncited nor
// missed when absent from the bibliography.
TEST(Preflight, CitationsWithOptionalArgumentsAndStarsCount) {
  const LatexProject project = project_of(
      "\\begin{document}\\cite[p.~5]{paged} \\citep[see][]{seen} \\cite*{star}\\end{document}",
      "@article{paged,}\n@article{seen,}\n");
  const Diags expected = {
      {Sev::Warning, std::nullopt,
       "Citation key `star` is used in main.tex but missing from references.bib."},
  };
  EXPECT_EQ(preflight_diagnostics(project), expected);
}

TEST(LineNumberFromLog, ReadsDigitsRightAfterDotTex) {
  struct Case {
    std::string line;
    std::optional<std::uint64_t> number;
  };
  const std::vector<Case> cases = {
      {"./main.tex:12: Undefined control sequence.", 12},
      {"main.tex:0:", 0},
      {"./main.tex: no digits", std::nullopt},
      {"LaTeX Warning: Citation `x' on page 1 undefined on input line 9.", std::nullopt},
      {"a.tex:x b.tex:5", std::nullopt},  // only the first ".tex:" is read
      {"./main.tex:18446744073709551615: max", 18446744073709551615ull},
      {"./main.tex:18446744073709551616: too big", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(line_number_from_log(c.line), c.number) << c.line;
  }
}

TEST(ExtractDiagnostics, ClassifiesTrimmedLines) {
  const std::string log =
      "This is pdfTeX, Version 3.141592653\n"
      "! Undefined control sequence.\r\n"
      "!! Double bang\n"
      "  ./main.tex:7: LaTeX Error: File `x.sty' not found.  \n"
      "./main.tex:9: Package hyperref Warning: Token not allowed.\n"
      "LaTeX Warning: Citation `k' on page 1 undefined on input line 9.\n"
      "Package natbib Warning: Citation `k' undefined\n"
      "main.c:3: error: something\n"
      "Overfull \\hbox (12.0pt too wide) in paragraph at lines 5--6\n"
      "Output written on main.pdf (1 page, 1234 bytes).\n"
      "- Warning: Citation key `k` is used in main.tex but missing from references.bib.\n"
      "- Error: Missing \\end{document}.\n"
      "\n"
      "! Undefined control sequence.\n";
  const Diags expected = {
      {Sev::Error, std::nullopt, "Undefined control sequence."},
      {Sev::Error, std::nullopt, "Double bang"},
      {Sev::Error, 7, "./main.tex:7: LaTeX Error: File `x.sty' not found."},
      {Sev::Warning, 9, "./main.tex:9: Package hyperref Warning: Token not allowed."},
      {Sev::Warning, std::nullopt,
       "LaTeX Warning: Citation `k' on page 1 undefined on input line 9."},
      {Sev::Warning, std::nullopt, "Package natbib Warning: Citation `k' undefined"},
      {Sev::Error, std::nullopt, "main.c:3: error: something"},
      {Sev::Warning, std::nullopt,
       "- Warning: Citation key `k` is used in main.tex but missing from references.bib."},
      {Sev::Error, std::nullopt, "Undefined control sequence."},
  };
  EXPECT_EQ(extract_diagnostics(log), expected);
  EXPECT_EQ(extract_diagnostics(""), Diags{});
}

std::string recorded_log(const std::string& name) {
  std::ifstream in(std::string(CORVEL_TEST_FIXTURES) + "/latex_logs/" + name + ".log",
                   std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Logs written by latexmk and pdflatex for small broken documents (see make_logs.sh there).
TEST(ExtractDiagnostics, RecordedCompileLogs) {
  const std::string fatal = "==> Fatal error occurred, no output PDF file produced!";
  const std::string missing_package = "LaTeX Error: File `corvelnosuchpackage.sty' not found.";
  struct Case {
    std::string name;
    Diags expected;
  };
  const std::vector<Case> cases = {
      {"missing_package",
       {{Sev::Error, std::nullopt, missing_package},
        {Sev::Error, 3, "./main.tex:3: Emergency stop."},
        {Sev::Error, 3, "./main.tex:3:  " + fatal},
        {Sev::Error, std::nullopt, missing_package}}},  // repeated in latexmk's summary
      {"undefined_control_sequence",
       {{Sev::Error, 5, "./main.tex:5: Undefined control sequence."},
        {Sev::Error, 5, "./main.tex:5:  " + fatal}}},
      {"missing_end_document",
       {{Sev::Error, std::nullopt, "Emergency stop."}, {Sev::Error, std::nullopt, fatal}}},
      {"overfull_box", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(extract_diagnostics(recorded_log(c.name)), c.expected) << c.name;
  }
}

TEST(ExtractDiagnostics, RecordedCitationLogWithPreflightReport) {
  const std::string log =
      "Corvel preflight:\n"
      "- Warning: Citation key `missingkey` is used in main.tex but missing from "
      "references.bib.\n"
      "- Info: BibTeX key `extra` is available but not cited.\n" +
      recorded_log("undefined_citation");
  const auto cite = [](const char* key, int line) {
    return LatexDiagnostic{Sev::Warning, std::nullopt,
                           std::string("LaTeX Warning: Citation `") + key +
                               "' on page 1 undefined on input line " + std::to_string(line) + "."};
  };
  const LatexDiagnostic undefined{Sev::Warning, std::nullopt,
                                  "LaTeX Warning: There were undefined references."};
  const Diags expected = {
      {Sev::Warning, std::nullopt,
       "- Warning: Citation key `missingkey` is used in main.tex but missing from "
       "references.bib."},
      // First pass, then the two passes after bibtex: one diagnostic per occurrence.
      cite("known", 3),
      cite("missingkey", 5),
      undefined,
      cite("known", 3),
      cite("missingkey", 5),
      undefined,
      {Sev::Warning, std::nullopt,
       "LaTeX Warning: Label(s) may have changed. Rerun to get cross-references right."},
      cite("missingkey", 5),
      undefined,
  };
  EXPECT_EQ(extract_diagnostics(log), expected);
}

}  // namespace
}  // namespace corvel
