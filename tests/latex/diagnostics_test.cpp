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
      // The second "! Undefined control sequence." is the same message: listed once.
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
        {Sev::Error, 3, "./main.tex:3:  " + fatal}}},  // latexmk's summary repeats the first
      {"undefined_in_argument",
       {{Sev::Error, 3, "./main.tex:3: Undefined control sequence: \\undefinedinarg"},
        {Sev::Error, 3, "./main.tex:3:  " + fatal}}},
      {"undefined_in_macro",
       {{Sev::Error, 4, "./main.tex:4: Undefined control sequence: \\foo"},
        {Sev::Error, 4, "./main.tex:4:  " + fatal}}},
      {"unicode_pdflatex",
       {{Sev::Error, 3,
         "./main.tex:3: LaTeX Error: Unicode character 睡 (U+7761) not set up for use with "
         "LaTeX."},
        {Sev::Error, 3, "./main.tex:3:  " + fatal}}},
      {"undefined_control_sequence",
       {{Sev::Error, 5, "./main.tex:5: Undefined control sequence: \\undefinedmacro"},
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
  // The report repeats the live preflight and is left out; each warning is listed once although
  // the first pass and both passes after bibtex print it.
  const Diags expected = {
      cite("known", 3),
      cite("missingkey", 5),
      undefined,
      {Sev::Warning, std::nullopt,
       "LaTeX Warning: Label(s) may have changed. Rerun to get cross-references right."},
  };
  EXPECT_EQ(extract_diagnostics(log), expected);
}

// XeLaTeX and LuaLaTeX print a line per character the font lacks, in every pass; they become one
// warning per font, each character named once.
TEST(ExtractDiagnostics, MissingCharactersBecomeOneWarningPerFont) {
  const std::string expected =
      "Missing character: there is no 睡 (U+7761), 眠 (U+7720), の (U+306E), 研 (U+7814), "
      "究 (U+7A76), 注 (U+6CE8), 意 (U+610F), 力 (U+529B) and 3 more in font "
      "[lmroman10-regular], so the PDF leaves them out.";
  for (const char* name : {"unicode_xelatex", "unicode_lualatex"}) {
    EXPECT_EQ(extract_diagnostics(recorded_log(name)),
              (Diags{{Sev::Warning, std::nullopt, expected}}))
        << name;
  }
  const std::string two_fonts =
      "Missing character: There is no α (U+03B1) in font cmr10!\n"
      "Missing character: There is no 😀 (U+1F600) in font [DejaVuSans.ttf]/OT:mapping=tex-text;!\n"
      "Missing character: There is no β (U+03B2) in font cmr10!\n"
      "Missing character: There is no α (U+03B1) in font cmr10!\n";
  EXPECT_EQ(extract_diagnostics(two_fonts),
            (Diags{{Sev::Warning, std::nullopt,
                    "Missing character: there is no α (U+03B1), β (U+03B2) in font cmr10, so the "
                    "PDF leaves them out."},
                   {Sev::Warning, std::nullopt,
                    "Missing character: there is no 😀 (U+1F600) in font [DejaVuSans.ttf], so the "
                    "PDF leaves it out."}}));
}

TEST(Preflight, CharactersPdfLatexCannotTypeset) {
  const std::string body = "\\begin{document}\n\\end{document}\n";
  struct Case {
    const char* name;
    std::string tex;
    LatexEngine engine;
    std::optional<std::string> message;
    std::optional<std::uint64_t> line;
  };
  const std::string suggestion =
      ". Choose XeLaTeX or LuaLaTeX as the engine, with a font that has them.";
  const std::string prefix =
      "main.tex holds characters pdfLaTeX cannot typeset with its packages: ";
  const std::vector<Case> cases = {
      {"latin, accents, dashes and quotes", "Café – “naïve” ß € …\n" + body, LatexEngine::PdfLatex,
       std::nullopt, std::nullopt},
      {"CJK under latexmk", "x\nSleep 睡眠 study\n" + body, LatexEngine::AutoLatexmk,
       prefix + "睡 眠" + suggestion, 2},
      {"repeated characters named once, the rest counted", "αβγδεζηθικ αβ\n" + body,
       LatexEngine::PdfLatex, prefix + "α β γ δ ε ζ η θ and 2 more" + suggestion, 1},
      {"Greek with LGR", "\\usepackage[LGR,T1]{fontenc}\nαβγ\n" + body, LatexEngine::PdfLatex,
       std::nullopt, std::nullopt},
      {"Cyrillic with T2A", "\\usepackage[T2A]{fontenc}\nПривет\n" + body, LatexEngine::PdfLatex,
       std::nullopt, std::nullopt},
      {"Cyrillic without it", "Привет\n" + body, LatexEngine::PdfLatex,
       prefix + "П р и в е т" + suggestion, 1},
      {"CJK with CJKutf8", "\\usepackage{CJKutf8}\n睡眠\n" + body, LatexEngine::PdfLatex,
       std::nullopt, std::nullopt},
      {"declared characters",
       "\\DeclareUnicodeCharacter{2713}{x}\\newunicodechar{★}{y}\n✓★\n" + body,
       LatexEngine::PdfLatex, std::nullopt, std::nullopt},
      {"only in comments", "% 睡眠\n50\\% off % 😀\n" + body, LatexEngine::PdfLatex, std::nullopt,
       std::nullopt},
      {"escaped percent does not start a comment", "50\\% 😀\n" + body, LatexEngine::PdfLatex,
       prefix + "😀" + suggestion, 1},
      {"a percent after a line break starts a comment", "\\\\% 😀\n" + body, LatexEngine::PdfLatex,
       std::nullopt, std::nullopt},
      {"a percent after an escaped backslash is escaped", "\\\\\\% 😀\n" + body,
       LatexEngine::PdfLatex, prefix + "😀" + suggestion, 1},
      {"lines counted through comments", "%\n% 睡眠\n\n%😀\nx 😀\n" + body, LatexEngine::PdfLatex,
       prefix + "😀" + suggestion, 5},
      {"a comment inside a package list",
       "\\usepackage{amsmath,% fontspec\n graphicx}\n睡眠\n" + body, LatexEngine::PdfLatex,
       prefix + "睡 眠" + suggestion, 3},
      {"XeLaTeX typesets them", "睡眠\n" + body, LatexEngine::XeLatex, std::nullopt, std::nullopt},
      {"LuaLaTeX typesets them", "睡眠\n" + body, LatexEngine::LuaLatex, std::nullopt,
       std::nullopt},
      {"fontspec needs another engine", "\\usepackage{amsmath, fontspec}\n睡眠\n" + body,
       LatexEngine::PdfLatex,
       "main.tex loads fontspec, which pdfLaTeX cannot run: choose XeLaTeX or LuaLaTeX as the "
       "engine.",
       std::nullopt},
  };
  for (const Case& c : cases) {
    LatexProject project = project_of(c.tex, "");
    project.engine = c.engine;
    const Diags found = preflight_diagnostics(project);
    if (!c.message) {
      EXPECT_EQ(found, Diags{}) << c.name;
      continue;
    }
    EXPECT_EQ(found, (Diags{{Sev::Warning, c.line, *c.message}})) << c.name;
  }
}

}  // namespace
}  // namespace corvel
