/*
 * Tests how diagnostics are built from a LaTeX project and its compile logs. preflight_diagnostics
 * checks main.tex and the bibliography without compiling, and extract_diagnostics turns a log,
 * optionally with main.tex, into a deduplicated list of errors and warnings. The helpers that work
 * is built on are tested alone: line_number_from_log, runaway_argument_line, log_runs and
 * last_runs, latexmk_failure and failed_step_text. Recorded logs are read from the
 * CORVEL_TEST_FIXTURES folder. Cases compare whole lists, so order, count and exact wording all
 * matter.
 */
#include "latex/diagnostics.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "latex/diagnostic_printer.hpp"
#include "latex/engine_preflight.hpp"
#include "latex/failed_step.hpp"
#include "latex/log_runs.hpp"
#include "latex/runaway.hpp"
#include "text/lines.hpp"

namespace corvel {
namespace {

using Sev = DiagnosticSeverity;
using Diags = std::vector<LatexDiagnostic>;

// Sets only the two texts. Every other field, the engine among them, keeps its default until a
// test sets it.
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

// The sample project must give no findings, so any new preflight rule has to hold for it too.
TEST(Preflight, TheSampleProjectIsClean) {
  EXPECT_EQ(preflight_diagnostics(LatexProject::sample()), Diags{});
}

// The order is fixed: marker errors first, then missing keys sorted by name, then uncited entries
// sorted by name. zed is cited three times but reported once. unused1 appears twice in the
// bibliography and is reported twice. known is cited through \textcite, so it is neither missing
// nor uncited.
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

// A marker inside a % comment still counts, so no marker error appears. Key and key are different
// keys, so one is missing and the other uncited.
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
  // paged and seen match their entries despite [p.~5] and [see][], so the starred key is the only
  // finding.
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

// Lines are trimmed of spaces and CR before they are classified, and a leading run of ! is removed
// along with the space after it. Banners, overfull-box lines and the output summary are dropped.
// The - Error: preflight line is dropped too, while the - Warning: line and the error: line of
// main.c are kept.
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
  // A line number is set only where .tex: is followed by digits, so main.c:3 gets none.
  EXPECT_EQ(extract_diagnostics(log), expected);
  EXPECT_EQ(extract_diagnostics(""), Diags{});
}

// Reads a log byte for byte; binary mode keeps the recorded CR characters. If the file is missing,
// the expectation fails and an empty string is returned, so the test goes on and fails when the
// results are compared.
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
  // latexmk's closing message. It takes the place of an earlier file:line error together with the
  // two spaces that follow it, and stays bare when no such place exists, as in
  // missing_end_document.
  const std::string fatal = "==> Fatal error occurred, no output PDF file produced!";
  const std::string missing_package = "LaTeX Error: File `corvelnosuchpackage.sty' not found.";
  struct Case {
    std::string name;
    Diags expected;
  };
  // overfull_box expects an empty list, because box warnings never become diagnostics.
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
  // The case name is streamed so a failure says which log broke.
  for (const Case& c : cases) {
    EXPECT_EQ(extract_diagnostics(recorded_log(c.name)), c.expected) << c.name;
  }
}

TEST(ExtractDiagnostics, RecordedCitationLogWithPreflightReport) {
  // The report lines come before the compile output in one text, so its - Warning: and - Info:
  // lines must be told apart from the compile's own.
  const std::string log =
      "Corvel preflight:\n"
      "- Warning: Citation key `missingkey` is used in main.tex but missing from "
      "references.bib.\n"
      "- Info: BibTeX key `extra` is available but not cited.\n" +
      recorded_log("undefined_citation");
  // Builds LaTeX's undefined-citation warning for a key and input line. The line field stays empty
  // because the text has no .tex: place.
  const auto cite = [](const char* key, int line) {
    return LatexDiagnostic{Sev::Warning, std::nullopt,
                           std::string("LaTeX Warning: Citation `") + key +
                               "' on page 1 undefined on input line " + std::to_string(line) + "."};
  };
  const LatexDiagnostic undefined{Sev::Warning, std::nullopt,
                                  "LaTeX Warning: There were undefined references."};
  // The report repeats the live preflight and is left out. Only the last run of each program
  // counts: the first pass's undefined `known` and the second's "Rerun" no longer hold.
  const Diags expected = {
      {Sev::Warning, std::nullopt, "BibTeX: I didn't find a database entry for \"missingkey\""},
      cite("missingkey", 5),
      undefined,
  };
  EXPECT_EQ(extract_diagnostics(log), expected);
}

// XeLaTeX and LuaLaTeX print a line per character the font lacks, in every pass; they become one
// warning per font, each character named once, with a font to load the engine's way.
TEST(ExtractDiagnostics, MissingCharactersBecomeOneWarningPerFont) {
  // Eight characters are named and the rest are counted as and 3 more. The engine's own package
  // advice is appended from engines below.
  const std::string lacked =
      "Missing character: there is no 睡 (U+7761), 眠 (U+7720), の (U+306E), 研 (U+7814), "
      "究 (U+7A76), 注 (U+6CE8), 意 (U+610F), 力 (U+529B) and 3 more in font "
      "[lmroman10-regular], so the PDF leaves them out. To typeset them, load a font that has "
      "them in the preamble, e.g. \\usepackage{fontspec} with \\setmainfont{Noto Serif CJK SC}, "
      "or ";
  const struct {
    const char* name;
    std::string fix;
  } engines[] = {
      {"unicode_xelatex",
       "\\usepackage{xeCJK} with \\setCJKmainfont{Noto Serif CJK SC} for CJK line breaking."},
      {"unicode_lualatex",
       "\\usepackage{luatexja-fontspec} with \\setmainjfont{Noto Serif CJK JP} for Japanese line "
       "breaking."},
  };
  // Each engine's log, with its lines from every pass, collapses into exactly one warning.
  for (const auto& engine : engines) {
    const std::string log = recorded_log(engine.name);
    EXPECT_EQ(extract_diagnostics(log), (Diags{{Sev::Warning, std::nullopt, lacked + engine.fix}}))
        << engine.name;
    // Given main.tex, the warning points at the first of them.
    const std::string main_tex = "\\documentclass{article}\n\\begin{document}\n% 睡\nSleep 睡眠\n";
    const Diags placed = extract_diagnostics(log, main_tex);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].line, 4u);
  }
  // Duplicates such as the repeated α collapse, and characters are grouped per font. Font features
  // after the bracketed name, such as /OT:mapping=tex-text;, are dropped. One character gets the
  // it wording; several get them.
  const std::string two_fonts =
      "Missing character: There is no α (U+03B1) in font cmr10!\n"
      "Missing character: There is no 😀 (U+1F600) in font [DejaVuSans.ttf]/OT:mapping=tex-text;!\n"
      "Missing character: There is no β (U+03B2) in font cmr10!\n"
      "Missing character: There is no α (U+03B1) in font cmr10!\n";
  // The general font advice, used because this log has no program line naming an engine.
  const std::string fix =
      " To typeset them, load a font that has them in the preamble: \\usepackage{fontspec} with "
      "\\setmainfont{...} naming an installed font that does (or \\newfontfamily for the passages "
      "that need it).";
  EXPECT_EQ(extract_diagnostics(two_fonts),
            (Diags{{Sev::Warning, std::nullopt,
                    "Missing character: there is no α (U+03B1), β (U+03B2) in font cmr10, so the "
                    "PDF leaves them out." +
                        fix},
                   {Sev::Warning, std::nullopt,
                    "Missing character: there is no 😀 (U+1F600) in font [DejaVuSans.ttf], so the "
                    "PDF leaves it out. To typeset it, load a font that has it in the preamble: "
                    "\\usepackage{fontspec} with \\setmainfont{...} naming an installed font that "
                    "does (or \\newfontfamily for the passages that need it)."}}));
  // pdfLaTeX cannot load such a font: the way out is another engine.
  const Diags pdflatex = extract_diagnostics(
      "\n> pdflatex -file-line-error main.tex\n"
      "Missing character: There is no ^^c3 in font cmr10!\n");
  // The > pdflatex line marks the run as pdfLaTeX's. That switches the advice to another engine
  // and sets engine_fix.
  ASSERT_EQ(pdflatex.size(), 1u);
  EXPECT_TRUE(pdflatex[0].message.ends_with(
      " Choose XeLaTeX or LuaLaTeX as the engine, with a font that has it."))
      << pdflatex[0].message;
  EXPECT_EQ(pdflatex[0].engine_fix, LatexEngine::XeLatex);
}

// A preflight scan for characters pdfLaTeX cannot set with its packages. LGR or T2A in fontenc,
// CJKutf8, \DeclareUnicodeCharacter and \newunicodechar all cover them, XeLaTeX and LuaLaTeX need
// none of this, and latexmk's automatic engine is checked like pdfLaTeX. Up to eight distinct
// characters are named in order of appearance and the rest counted: ten distinct Greek letters
// give and 2 more.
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
  // The count of backslashes decides whether a % is escaped. In TeX terms, \\% is a line break
  // followed by a comment, and \\\% is a line break followed by a literal percent. A comment
  // inside the package list hides fontspec, so the characters are still reported.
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
      {"luatexja needs LuaLaTeX", "\\usepackage{luatexja}\n睡眠\n" + body, LatexEngine::PdfLatex,
       "main.tex loads luatexja, which pdfLaTeX cannot run: choose XeLaTeX or LuaLaTeX as the "
       "engine.",
       std::nullopt},
  };
  for (const Case& c : cases) {
    LatexProject project = project_of(c.tex, "");
    project.engine = c.engine;
    const Diags found = preflight_diagnostics(project);
    // Cases with no message expect no diagnostics at all.
    if (!c.message) {
      EXPECT_EQ(found, Diags{}) << c.name;
      continue;
    }
    // The one-click way out: the engine that typesets it.
    const LatexEngine fix =
        std::string(c.name).starts_with("luatexja") ? LatexEngine::LuaLatex : LatexEngine::XeLatex;
    // The warning points at main.tex with its fix engine. The fontspec and luatexja messages have
    // no line.
    EXPECT_EQ(found, (Diags{{Sev::Warning, c.line, *c.message, DiagnosticFile::MainTex, fix}}))
        << c.name;
    // use_engine returns whether it changed the engine: true the first time, false once that
    // engine is already set. After the switch, preflight finds nothing.
    EXPECT_TRUE(use_engine(project, fix));
    EXPECT_EQ(project.engine, fix);
    EXPECT_FALSE(use_engine(project, fix)) << "already that engine";
    EXPECT_EQ(preflight_diagnostics(project), Diags{}) << c.name;
  }
}

}  // namespace
}  // namespace corvel

namespace corvel {
namespace {

// The main.tex texts make_logs.sh compiled for these logs.
const std::string kBibtexErrorsTex =
    "\\documentclass{article}\n\\begin{document}\n"
    "As shown \\cite{known}, \\cite{missingkey} and \\cite{nojournal}.\n"
    "\\bibliographystyle{plain}\n\\bibliography{references}\n\\end{document}\n";
const std::string kMissingDatabaseTex =
    "\\documentclass{article}\n\\begin{document}\nAs shown \\cite{known}.\n"
    "\\bibliographystyle{plain}\n\\bibliography{nosuchfile}\n\\end{document}\n";
const std::string kBiberErrorsTex =
    "\\documentclass{article}\n\\usepackage[backend=biber]{biblatex}\n"
    "\\addbibresource{references.bib}\n\\begin{document}\n"
    "As shown \\autocite{known}, \\autocite{missingkey} and \\autocite{nojournal}.\n"
    "\\printbibliography\n\\end{document}\n";
const std::string kBiberMissingTex =
    "\\documentclass{article}\n\\usepackage[backend=biber]{biblatex}\n"
    "\\addbibresource{nosuch.bib}\n\\begin{document}\nAs shown \\autocite{known}.\n"
    "\\printbibliography\n\\end{document}\n";
// An \emph argument left open until the file ends.
const std::string kRunawayFileEndedTex =
    "\\documentclass{article}\n\\begin{document}\nFirst paragraph.\n\n"
    "Some \\emph{unclosed text\nstill going \\textbf{bold} here\n\nNext paragraph.\n"
    "\\end{document}\n";
const std::string kRunawayParagraphTex =
    "\\documentclass{article}\n\\newcommand*\\shortarg[1]{#1}\n\\begin{document}\n"
    "First paragraph.\n\nSome \\shortarg{unclosed text\nstill going here\n\nNext paragraph.\n"
    "\\end{document}\n";

// Wraps each message as a warning with no line and the default file, for the plain LaTeX and
// BibTeX warning runs below.
Diags warnings(std::initializer_list<std::string> messages) {
  Diags out;
  for (const std::string& message : messages) out.push_back({Sev::Warning, std::nullopt, message});
  return out;
}

// Appends then to first in order. first is taken by value, so the caller's list is not changed.
Diags joined(Diags first, const Diags& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

// A diagnostic placed on a line of references.bib rather than main.tex.
LatexDiagnostic in_bib(Sev severity, std::uint64_t line, std::string message) {
  return {severity, line, std::move(message), DiagnosticFile::Bibliography};
}

// BibTeX's and Biber's errors and warnings, with their line in references.bib where they have
// one; a database file that does not exist points at the main.tex line that names it.
TEST(ExtractDiagnostics, RecordedBibliographyLogs) {
  // Added to a missing-database error whose file is not the project's references.bib.
  const std::string not_ours = " (the project's bibliography is references.bib)";
  const std::string rerun_biber =
      "Package biblatex Warning: Please (re)run Biber on the file: main and rerun LaTeX "
      "afterwards.";
  struct Case {
    std::string name;
    std::string main_tex;
    Diags expected;
  };
  // Within each log, BibTeX's errors with references.bib lines come before its warnings, while
  // under latexmk the LaTeX warnings come before the not-found error. A missing database's error
  // carries the main.tex line of the command that names it. That is 5 for \bibliography and 3 for
  // \addbibresource in the texts above.
  const std::vector<Case> cases = {
      {"bibtex_errors", kBibtexErrorsTex,
       joined({in_bib(Sev::Error, 8, "BibTeX: Repeated entry---line 8 of file references.bib"),
               in_bib(Sev::Error, 14,
                      "BibTeX: I was expecting a `,' or a `}'---line 14 of file references.bib"),
               in_bib(Sev::Warning, 20,
                      "BibTeX: I'm ignoring nojournal's extra \"title\" field (references.bib line "
                      "20)")},
              warnings({"BibTeX: I didn't find a database entry for \"missingkey\"",
                        "BibTeX: empty journal in nojournal",
                        "LaTeX Warning: Citation `missingkey' on page 1 undefined on input line 3.",
                        "LaTeX Warning: There were undefined references."}))},
      {"bibtex_missing_database", kMissingDatabaseTex,
       joined({{Sev::Error, 5, "BibTeX: I couldn't open database file nosuchfile.bib" + not_ours},
               {Sev::Error, std::nullopt,
                "BibTeX: I found no database files---while reading file main.aux"}},
              warnings({"BibTeX: I didn't find a database entry for \"known\"",
                        "LaTeX Warning: Citation `known' on page 1 undefined on input line 3.",
                        "LaTeX Warning: Empty `thebibliography' environment on input line 3.",
                        "LaTeX Warning: There were undefined references."}))},
      {"latexmk_missing_database", kMissingDatabaseTex,
       joined(warnings({"LaTeX Warning: Citation `known' on page 1 undefined on input line 3.",
                        "LaTeX Warning: There were undefined references."}),
              {{Sev::Error, 5, "Bibliography file not found: nosuchfile.bib" + not_ours}})},
      {"biber_errors", kBiberErrorsTex,
       joined(
           {in_bib(Sev::Error, 14,
                   "Biber: BibTeX subsystem: references.bib, line 14, syntax error: found "
                   "\"title\", expected \",\"")},
           warnings({"Biber: Duplicate entry key: 'known' in file 'references.bib', skipping ...",
                     "LaTeX Warning: Citation 'known' on page 1 undefined on input line 5.",
                     "LaTeX Warning: Citation 'missingkey' on page 1 undefined on input line 5.",
                     "LaTeX Warning: Citation 'nojournal' on page 1 undefined on input line 5.",
                     "LaTeX Warning: Empty bibliography on input line 6.",
                     "LaTeX Warning: There were undefined references.", rerun_biber}))},
      {"biber_missing_database", kBiberMissingTex,
       joined({{Sev::Error, 3, "Biber: Cannot find 'nosuch.bib'" + not_ours}},
              warnings({"LaTeX Warning: Citation 'known' on page 1 undefined on input line 5.",
                        "LaTeX Warning: Empty bibliography on input line 6.",
                        "LaTeX Warning: There were undefined references.", rerun_biber}))},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(extract_diagnostics(recorded_log(c.name), c.main_tex), c.expected) << c.name;
    // Without main.tex only the line naming the missing file is unknown.
    Diags unplaced = c.expected;
    for (LatexDiagnostic& d : unplaced) {
      // Only main.tex lines depend on the text passed in. references.bib lines come from the log
      // itself and are left as they are.
      if (d.file == DiagnosticFile::MainTex) d.line.reset();
    }
    EXPECT_EQ(extract_diagnostics(recorded_log(c.name)), unplaced) << c.name;
  }
}

// Lines after a > bibtex or > biber header count as that program's and are prefixed BibTeX: or
// Biber:. Warning-- and WARN - lines become warnings and INFO - lines are dropped. A ---line N of
// file X place gives a line only for references.bib; a place printed on its own line is left out
// of the message.
TEST(ExtractDiagnostics, BibtexAndBiberLinesInIsolation) {
  const std::string bibtex = "\n> bibtex main\n";
  const std::string biber = "\n> biber main\n";
  struct Case {
    std::string log;
    Diags expected;
  };
  const std::vector<Case> cases = {
      // Nothing cited leaves the bibliography empty; BibTeX counts it as an error.
      {bibtex + "I found no \\citation commands---while reading file main.aux\n",
       warnings({"BibTeX: I found no \\citation commands---while reading file main.aux"})},
      {bibtex + "I found no \\bibstyle command---while reading file main.aux\n",
       {{Sev::Error, std::nullopt,
         "BibTeX: I found no \\bibstyle command---while reading file main.aux"}}},
      {bibtex + "I couldn't open style file nosuch.bst\n---line 4 of file main.aux\n",
       {{Sev::Error, std::nullopt, "BibTeX: I couldn't open style file nosuch.bst"}}},
      // A place in another file is not a line of references.bib.
      {bibtex + "Illegal, another \\bibstyle command---line 6 of file main.aux\n",
       {{Sev::Error, std::nullopt,
         "BibTeX: Illegal, another \\bibstyle command---line 6 of file main.aux"}}},
      {bibtex + "Warning--I'm ignoring x's extra \"year\" field\n--line 3 of file other.bib\n",
       warnings({"BibTeX: I'm ignoring x's extra \"year\" field"})},
      {biber + "INFO - Found 3 citekeys in bib section 0\n"
               "WARN - I didn't find a database entry for 'missingkey' (section 0)\n",
       warnings({"Biber: I didn't find a database entry for 'missingkey' (section 0)"})},
      // BibTeX's words in another program's output are that program's.
      {"\n> pdflatex main.tex\nWarning--not BibTeX's\nERROR - not Biber's\n", {}},
  };
  // The whole log is streamed on failure, since these cases have no names.
  for (const Case& c : cases) {
    EXPECT_EQ(extract_diagnostics(c.log), c.expected) << c.log;
  }
}

// An argument left open: where it began, not where TeX noticed, and the fatal error that
// follows it on the same line.
TEST(ExtractDiagnostics, RecordedRunawayArguments) {
  const std::string fatal = "==> Fatal error occurred, no output PDF file produced!";
  const std::string missing = " is missing its closing brace.";
  struct Case {
    std::string name;
    std::string main_tex;
    Diags placed;
    Diags unplaced;  // without main.tex, as TeX says it
  };
  const std::vector<Case> cases = {
      {"runaway_file_ended",
       kRunawayFileEndedTex,
       {{Sev::Error, 5,
         "File ended while scanning use of \\emph. The argument opened on line 5" + missing},
        {Sev::Error, 5, fatal}},
       {{Sev::Error, std::nullopt, "File ended while scanning use of \\emph ."},
        {Sev::Error, std::nullopt, fatal}}},
      {"runaway_paragraph",
       kRunawayParagraphTex,
       {{Sev::Error, 6,
         "Paragraph ended before \\shortarg was complete (line 8). The argument opened on line 6" +
             missing},
        {Sev::Error, 6, fatal}},
       {{Sev::Error, 8, "./main.tex:8: Paragraph ended before \\shortarg was complete."},
        {Sev::Error, 8, "./main.tex:8:  " + fatal}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(extract_diagnostics(recorded_log(c.name), c.main_tex), c.placed) << c.name;
    EXPECT_EQ(extract_diagnostics(recorded_log(c.name)), c.unplaced) << c.name;
  }
}

// A RunawayReport holds the command, the argument text TeX echoed and TeX's line if it gave one.
// The search skips comments and escaped braces and ignores spacing and \par when matching the
// echo. For an inner name such as \@mycmd, the text alone decides. With a line, the last open
// argument before it wins; without one, the first. A closed argument never matches.
TEST(RunawayArgumentLine, FindsTheOpeningBraceTeXWasReading) {
  struct Case {
    const char* name;
    std::string tex;
    RunawayReport report;
    std::optional<std::uint64_t> line;
  };
  const std::vector<Case> cases = {
      {"the text TeX shows, spacing and \\par aside",
       "a\n\\emph{x}\n\\emph{un\nclosed \\textbf{b}\n\nmore\n",
       {"\\emph", "{un closed \\textbf {b} \\par more \\ETC.", std::nullopt},
       3},
      {"an optional argument before the brace",
       "\\section[short]{Long\n\ntitle}\n",
       {"\\section", "{Long ", 3},
       1},
      {"the last open one before the line TeX names",
       "\\f{one}\n\\f{two\n\n\\f{three\n\nend\n",
       {"\\f", "{", 5},
       4},
      {"the first open one when TeX names no line",
       "\\f{one\n\\f{two\n",
       {"\\f", "", std::nullopt},
       1},
      {"a brace in a comment is not one",
       "% \\emph{old\n\\emph{new\n",
       {"\\emph", "{new ", std::nullopt},
       2},
      {"escaped braces are text", "\\emph{a \\} b\n", {"\\emph", "{a \\} b", std::nullopt}, 1},
      {"an inner name found by its text alone",
       "x\n\\mycmd{abc def\n",
       {"\\@mycmd", "{abc def ", std::nullopt},
       2},
      {"a closed argument of that command is not it",
       "\\emph{done}\n",
       {"\\emph", "{other", std::nullopt},
       std::nullopt},
      {"nothing like it", "plain text\n", {"\\emph", "{x", std::nullopt}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(runaway_argument_line(c.tex, c.report), c.line) << c.name;
  }
}

// Runs are half-open ranges of line indexes tagged with their source. The > and Running lines that
// start a step belong to no run. Latexmk: lines hand the log back to latexmk. A Windows path to
// pdflatex.exe still names pdflatex. The \show line starting with > stays inside the pipeline run.
TEST(LogRuns, StepsLatexmkRunsAndThePipelinesOwnLines) {
  const std::string log =
      "Corvel preflight: no local project issues detected.\n"      // 0
      "\n"                                                         // 1
      "> latexmk -pdf main.tex\n"                                  // 2
      "Latexmk: This is Latexmk\n"                                 // 3
      "Run number 1 of rule 'pdflatex'\n"                          // 4
      "------------\n"                                             // 5
      "Running 'pdflatex  -recorder  \"main.tex\"'\n"              // 6
      "This is pdfTeX\n"                                           // 7
      "Latexmk: Getting log file 'main.log'\n"                     // 8
      "Running 'bibtex  \"main.aux\"'\n"                           // 9
      "This is BibTeX\n"                                           // 10
      "Latexmk: applying rule 'pdflatex'...\n"                     // 11
      "Running 'C:\\texlive\\bin\\pdflatex.exe  \"main.tex\"'\n"   // 12
      "This is pdfTeX again\n"                                     // 13
      "Latexmk: All targets are up-to-date\n"                      // 14
      "\n"                                                         // 15
      "exit: exit code: 0\n"                                       // 16
      "\n"                                                         // 17
      "> /usr/bin/biber main\n"                                    // 18
      "Could not run /usr/bin/biber: No such file or directory\n"  // 19
      "\n"                                                         // 20
      "BibLaTeX project detected, but `biber` is not on PATH.\n"   // 21
      "> \\foo=macro:\n";                                          // 22: TeX's \show, not a step
  const std::vector<std::string_view> lines = text::split_lines(log);
  using S = LogSource;
  const std::vector<LogRun> runs = {
      {S::Pipeline, "", 0, 2},         {S::Latexmk, "latexmk", 3, 6},
      {S::Engine, "pdflatex", 7, 8},   {S::Latexmk, "latexmk", 8, 9},
      {S::Bibtex, "bibtex", 10, 11},   {S::Latexmk, "latexmk", 11, 12},
      {S::Engine, "pdflatex", 13, 14}, {S::Latexmk, "latexmk", 14, 17},
      {S::Pipeline, "", 17, 18},       {S::Biber, "biber", 19, 20},
      {S::Pipeline, "", 20, 23},
  };
  EXPECT_EQ(log_runs(lines), runs);
  // Of runs with the same source and program, only the last is kept, but every pipeline run stays
  // and the order is kept. This drops the first pdflatex run and the three earlier latexmk runs.
  const std::vector<LogRun> last = {runs[0], runs[4], runs[6], runs[7], runs[8], runs[9], runs[10]};
  EXPECT_EQ(last_runs(lines), last);
  // A log with no steps is one pipeline run over all its lines. The trailing newline adds no line,
  // so the run ends at 2.
  EXPECT_EQ(log_runs(text::split_lines("no steps\nat all\n")),
            (std::vector<LogRun>{{S::Pipeline, "", 0, 2}}));
}

// The program and reason come from an indented line of the error summary, from a WON'T RUN line
// listing the missing files, or from a quoted command that needed too many passes. Only the first
// word of the summary's program is used, so bibtex main gives bibtex. A WON'T RUN line decides
// even when a passes line follows it.
TEST(LatexmkFailure, NamesTheProgramLatexmkBlames) {
  struct Case {
    const char* name;
    std::string output;
    std::optional<FailedStep> failed;
  };
  const std::vector<Case> cases = {
      {"error summary",
       "Latexmk: Errors, so I did not complete making targets\n"
       "Collected error summary (may duplicate other messages):\n"
       "  pdflatex: Command for 'pdflatex' gave return code 1\n"
       "      Refer to 'main.log' and/or above output for details\n",
       FailedStep{"pdflatex", "Command for 'pdflatex' gave return code 1"}},
      {"bibtex in the summary",
       "Collected error summary (may duplicate other messages):\n  bibtex main: gave an error\n",
       FailedStep{"bibtex", "gave an error"}},
      {"a rule it would not run",
       "Latexmk: I WON'T RUN 'bibtex main' because I don't find the following files:\n"
       "  nosuchfile.bib\n"
       "Latexmk: Failure in processing file 'main.tex':\n"
       "   'bibtex main' needed too many passes\n",
       FailedStep{"bibtex", "latexmk did not run it: missing nosuchfile.bib"}},
      {"too many passes",
       "Latexmk: Failure in processing file 'main.tex':\n   'pdflatex' needed too many passes\n",
       FailedStep{"pdflatex", "needed too many passes"}},
      {"no program named", "Latexmk: All targets (main.pdf) are up-to-date\n", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(latexmk_failure(c.output), c.failed) << c.name;
  }
}

// Known programs get their display spelling. An empty program stands for preparing the build
// folder, and makeindex is shown as given.
TEST(FailedStep, TextNamesTheProgram) {
  EXPECT_EQ(failed_step_text({"bibtex", "exit code: 2"}), "BibTeX failed: exit code: 2");
  EXPECT_EQ(failed_step_text({"xelatex", "not on PATH"}), "XeLaTeX failed: not on PATH");
  EXPECT_EQ(failed_step_text({"", "Permission denied"}),
            "Preparing the build folder failed: Permission denied");
  EXPECT_EQ(program_display_name("makeindex"), "makeindex");
}

}  // namespace
}  // namespace corvel
