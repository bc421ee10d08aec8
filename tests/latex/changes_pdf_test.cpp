/*
 * Tests build_changes_pdf, which turns an old and a new main.tex into a marked-up PDF in a given
 * folder and returns either the PDF path with a note or an error text. One test runs the real
 * latexdiff and LaTeX and reads the PDF back through pdftotext. The others put shell scripts named
 * latexdiff first on PATH to drive the missing-program, failing-program and missing-ulem paths.
 */
#include "latex/changes_pdf.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "latex/toolchain_test_support.hpp"
#include "platform/process.hpp"

namespace corvel {
namespace {

using testing::ScopedEnv;
using testing::TempDir;
using testing::write_script;

// The two texts differ only in the first paragraph's words; the second paragraph is identical in
// both.
const std::string kOld =
    "\\documentclass{article}\n\\begin{document}\n"
    "The effect was modest in the pilot cohort.\n\n"
    "A second paragraph stays as it is.\n\\end{document}\n";
const std::string kNew =
    "\\documentclass{article}\n\\begin{document}\n"
    "The effect was substantial in the larger cohort.\n\n"
    "A second paragraph stays as it is.\n\\end{document}\n";

// Extracts the PDF's text with pdftotext writing to stdout ("-"); a failure comes back as text, so
// the find checks below fail with the reason shown.
std::string pdf_text(const std::filesystem::path& pdf) {
  const std::vector<std::string> args = {pdf.string(), "-"};
  auto ran = platform::run_process(pdf.parent_path(), "pdftotext", args);
  return ran ? ran->standard_output : "pdftotext failed: " + ran.error();
}

LatexProject project_with(const std::string& main_tex) {
  LatexProject project = LatexProject::sample();
  project.main_tex = main_tex;
  project.engine = LatexEngine::PdfLatex;
  return project;
}

TEST(ChangesPdf, RealLatexdiffAndCompileShowRemovedAndAddedWords) {
  TempDir data;
  const auto folder = data.path() / "latex-changes";
  auto pdf = build_changes_pdf(kOld, project_with(kNew), folder);
  ASSERT_TRUE(pdf) << pdf.error();
  // The PDF is main.pdf inside the given folder, and a run that needed no fallback leaves the note
  // empty.
  EXPECT_EQ(pdf->pdf, folder / "main.pdf");
  EXPECT_EQ(pdf->note, "");
  const std::string text = pdf_text(pdf->pdf);
  // Both the removed and the added words must appear, since the diff PDF keeps the old text marked
  // beside the new, and the unchanged paragraph must survive.
  for (const char* word : {"modest", "substantial", "pilot", "larger", "second paragraph"}) {
    EXPECT_NE(text.find(word), std::string::npos) << word << " in:\n" << text;
  }
}

TEST(ChangesPdf, SaysWhatLatexdiffSaidOrHowToGetIt) {
  TempDir bin;
  TempDir data;
  {
    // PATH holds only an empty folder, so no latexdiff can be found; the scope ends before the
    // script below is written into that folder.
    ScopedEnv path("PATH", bin.path().string());
    auto missing = build_changes_pdf(kOld, project_with(kNew), data.path() / "latex-changes");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), latexdiff_missing_text());
    EXPECT_NE(missing.error().find("apt install latexdiff"), std::string::npos);
  }
  write_script(bin.path() / "latexdiff", "#!/bin/sh\necho 'Unknown option: --x' >&2\nexit 2\n");
  // The script prints one stderr line and exits 2; the error must be that line after a fixed
  // prefix.
  ScopedEnv path("PATH", bin.path().string() + ":/usr/bin:/bin");
  auto failed = build_changes_pdf(kOld, project_with(kNew), data.path() / "latex-changes");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "latexdiff failed: Unknown option: --x");
}

// Without ulem (latexdiff's underline and strike-out) the changes are marked by colour and font
// instead, and the note says so. The stand-in latexdiff writes a document that fails as a
// missing ulem does unless asked for colour and font marks.
TEST(ChangesPdf, WithoutUlemTheChangesAreMarkedByColourAndFont) {
  TempDir bin;
  TempDir data;
  write_script(bin.path() / "latexdiff", R"(if [ "$1" = --type=CFONT ]; then
cat <<'TEX'
\documentclass{article}\begin{document}marked\end{document}
TEX
else
cat <<'TEX'
\documentclass{article}\begin{document}\typeout{! LaTeX Error: File `ulem.sty' not found.}\stop
TEX
fi
)");
  // The system folders stay on PATH after the script folder so the real LaTeX can still compile
  // whatever the script writes.
  ScopedEnv path("PATH", bin.path().string() + ":" + std::getenv("PATH"));
  auto pdf = build_changes_pdf(kOld, project_with(kNew), data.path() / "latex-changes");
  ASSERT_TRUE(pdf) << pdf.error();
  EXPECT_NE(pdf->note.find("ulem"), std::string::npos) << pdf->note;
  EXPECT_NE(pdf_text(pdf->pdf).find("marked"), std::string::npos);
}

}  // namespace
}  // namespace corvel
