/*
 * Tests the save, compile, open-PDF and tool-refresh actions, the BibTeX template and the
 * diagnostics, all against a temporary home that holds the vault. ScopedPath points the program
 * search path at a chosen folder for its scope, so an empty folder, or one with stub scripts,
 * decides which LaTeX tools are found. The diagnostics tests check that diagnostics_of puts the
 * preflight checks before the compile log's findings. They also check that the log counts only
 * while its inputs fingerprint matches the current texts, and that the results remembered for
 * main.tex and the engine follow every edit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/action_steps.hpp"
#include "app/actions.hpp"
#include "app/derived_views.hpp"
#include "app/jobs.hpp"
#include "latex/compile_inputs.hpp"
#include "latex/source_analysis.hpp"
#include "model/sample.hpp"
#include "support/temp_home.hpp"
#include "vault/vault.hpp"

namespace corvel {
namespace {

using testing::ScopedPath;
using testing::TempHome;

// The sample document bound to the temporary home's vault path.
CorvelApp app_in(const TempHome& home) {
  CorvelApp app;
  app.document = sample();
  app.vault_file = home.vault();
  return app;
}

// The checks follow the call directly, so the save has finished by the time start_save returns.
// The file read back must equal the document in memory.
TEST(SaveVault, SavesAndReportsThePath) {
  TempHome home;
  CorvelApp app = app_in(home);
  app.save.edited();
  start_save(app);
  EXPECT_FALSE(app.save.unsaved());
  EXPECT_EQ(app.status.text(), "Saved encrypted vault to " + home.vault().string());
  // Both layers of the loaded result must hold a value before the document inside is compared.
  const auto loaded = load_document(home.vault());
  ASSERT_TRUE(loaded && *loaded);
  EXPECT_EQ(**loaded, app.document);

  // Again without edits: saved and reported again.
  dismiss_status(app);
  start_save(app);
  EXPECT_EQ(app.status.text(), "Saved encrypted vault to " + home.vault().string());
}

// With compile-first on and no TeX found, the compile fails, but the save still runs and reports
// both outcomes as a warning. The "Before LaTeX compile" snapshot the compile took is part of what
// was saved.
TEST(SaveVault, CompileFirstWithoutTexStillSaves) {
  TempHome home;
  CorvelApp app = app_in(home);
  app.compile_after_save = true;
  app.save.edited();
  {
    ScopedPath no_tex((home.root() / "empty-bin").string());
    start_save(app);
  }
  EXPECT_FALSE(app.save.unsaved());
  EXPECT_EQ(app.status.text(),
            "Saved encrypted vault. Compile failed: no local LaTeX toolchain was found. Install "
            "TeX Live, then refresh tools.");
  EXPECT_EQ(app.status.severity(), Severity::Warning);
  EXPECT_EQ(app.document.latex_project.last_status,
            "Compile failed: no local LaTeX toolchain was found. Install TeX Live, then refresh "
            "tools.");
  EXPECT_EQ(app.document.snapshots.back().reason, "Before LaTeX compile");
  const auto loaded = load_document(home.vault());
  ASSERT_TRUE(loaded && *loaded);
  EXPECT_EQ(**loaded, app.document);
}

TEST(SaveVault, FailureKeepsTheDirtyFlag) {
  TempHome home;
  CorvelApp app = app_in(home);
  // A folder where the vault file should be: the save cannot replace it.
  std::filesystem::create_directories(home.vault());
  // The stamp is taken of what is on disk now, so the check for a vault changed on disk does not
  // halt the save before it tries to write.
  app.vault_stamp = platform::file_stamp(home.vault());  // there at start-up already
  app.save.edited();
  start_save(app);
  EXPECT_TRUE(app.save.unsaved());
  EXPECT_TRUE(app.status.text().starts_with("Vault save failed: ")) << app.status.text();
}

// A failed compile clears the stale output_pdf, writes the same message to the project and the
// status, leaves every tool flag false, and does not mark the document unsaved.
TEST(CompileLatex, WithoutTexFailsAndClearsThePdf) {
  TempHome home;
  CorvelApp app = app_in(home);
  app.document.latex_project.output_pdf = "/old/main.pdf";
  {
    ScopedPath no_tex((home.root() / "empty-bin").string());
    start_compile(app);
  }
  const LatexProject& project = app.document.latex_project;
  EXPECT_FALSE(project.output_pdf.has_value());
  EXPECT_EQ(project.last_status,
            "Compile failed: no local LaTeX toolchain was found. Install TeX Live, then refresh "
            "tools.");
  EXPECT_EQ(app.status.text(), project.last_status);
  EXPECT_TRUE(project.compile_log.starts_with("No compatible LaTeX compiler was found on PATH"))
      << project.compile_log;
  EXPECT_EQ(app.latex_tools, LatexToolStatus{});
  EXPECT_FALSE(app.save.unsaved());

  // And opening the PDF now asks for a compile.
  start_open_pdf(app);
  EXPECT_EQ(app.status.text(), "Compile the LaTeX project before opening the PDF.");
}

// This test needs a working TeX installation on the search path.
TEST(CompileLatex, WithTexLiveProducesThePdf) {
  TempHome home;
  CorvelApp app = app_in(home);
  start_compile(app);
  const LatexProject& project = app.document.latex_project;
  ASSERT_TRUE(project.output_pdf.has_value()) << project.compile_log;
  EXPECT_TRUE(std::filesystem::exists(*project.output_pdf));
  EXPECT_EQ(app.status.text(), "Compiled PDF successfully.");
  EXPECT_TRUE(app.latex_tools.pdflatex);
}

TEST(OpenLatexPdf, ReportsAFailureToOpen) {
  TempHome home;
  CorvelApp app = app_in(home);
  app.document.latex_project.output_pdf = (home.root() / "missing.pdf").string();
  start_open_pdf(app);
  EXPECT_TRUE(app.status.text().starts_with("Could not open PDF: ")) << app.status.text();
}

// Two stub scripts that do nothing, made executable, stand in for pdflatex and biber. The status
// lists all six programs in a fixed order, each with yes or no.
TEST(RefreshLatexTools, ReportsEveryProgram) {
  TempHome home;
  const std::filesystem::path bin = home.root() / "bin";
  std::filesystem::create_directories(bin);
  for (const char* program : {"pdflatex", "biber"}) {
    testing::write_file(bin / program, "#!/bin/sh\n");
    std::filesystem::permissions(bin / program, std::filesystem::perms::owner_all);
  }
  CorvelApp app = app_in(home);
  {
    ScopedPath only_two(bin.string());
    start_tool_refresh(app);
  }
  EXPECT_EQ(app.status.text(),
            "LaTeX tools: latexmk no, pdflatex yes, xelatex no, lualatex no, bibtex no, biber yes");
  EXPECT_TRUE(app.latex_tools.pdflatex && app.latex_tools.biber);
  EXPECT_FALSE(app.latex_tools.latexmk || app.latex_tools.bibtex);
}

// With an empty bibliography, the first template is named NewSource1 and starts with a newline.
// The number is the count of existing entries plus one, as the sample case checks again.
TEST(InsertBibTemplate, NumbersAfterTheExistingEntries) {
  CorvelApp app;
  app.document.latex_project.bibliography.clear();
  insert_bib_template(app);
  EXPECT_EQ(app.document.latex_project.bibliography,
            "\n@article{NewSource1,\n  title = {Title},\n  author = {Author},\n"
            "  year = {2026},\n  journal = {Journal}\n}\n");
  EXPECT_EQ(app.status.text(), "Added BibTeX entry template NewSource1");
  EXPECT_TRUE(app.save.unsaved());
  insert_bib_template(app);
  EXPECT_EQ(app.status.text(), "Added BibTeX entry template NewSource2");
  EXPECT_EQ(extract_bib_entries(app.document.latex_project.bibliography).size(), 2u);

  CorvelApp with_sample;
  with_sample.document = sample();
  const std::size_t existing =
      extract_bib_entries(with_sample.document.latex_project.bibliography).size();
  insert_bib_template(with_sample);
  EXPECT_EQ(with_sample.status.text(),
            "Added BibTeX entry template NewSource" + std::to_string(existing + 1));
}

TEST(DiagnosticsOf, PreflightFirstThenTheLog) {
  LatexProject project = sample().latex_project;
  project.main_tex = "no document environment [cite]";
  project.compile_log = "./main.tex:3: Undefined control sequence.\n";
  std::vector<LatexDiagnostic> expected = preflight_diagnostics(project);
  ASSERT_FALSE(expected.empty());
  const std::vector<LatexDiagnostic> from_log = extract_diagnostics(project.compile_log);
  ASSERT_FALSE(from_log.empty());
  expected.insert(expected.end(), from_log.begin(), from_log.end());
  EXPECT_EQ(diagnostics_of(project), expected);
}

// A compile's log is kept with the texts it came from; once they change, its diagnostics go.
TEST(DiagnosticsOf, DropTheLogsOnceTheTextsChange) {
  CorvelApp app;
  app.document = sample();
  LatexProject& project = app.document.latex_project;
  CompileOutcome outcome;
  outcome.result.log =
      "\n> pdflatex -file-line-error main.tex\n./main.tex:3: Undefined control sequence.\n";
  // The fingerprint is taken from the current main.tex and bibliography, so finish_compile stores
  // a log that matches the texts as they are.
  outcome.result.inputs = compile_inputs_fingerprint(project.main_tex, project.bibliography);
  finish_compile(app, outcome);
  EXPECT_EQ(project.compile_log_inputs, outcome.result.inputs);
  const std::vector<LatexDiagnostic> preflight = preflight_diagnostics(project);
  // The log's "Undefined control sequence" line adds exactly one diagnostic to the preflight ones.
  EXPECT_EQ(diagnostics_of(project).size(), preflight.size() + 1);
  // Adding even one newline changes the fingerprint, so the log's diagnostic is dropped and only
  // the preflight remains.
  project.main_tex += "\n";
  EXPECT_EQ(diagnostics_of(project), preflight_diagnostics(project));
}

// Greek and CJK text gives pdfLaTeX a diagnostic that names XeLaTeX. Switching the engine alone
// removes it, so what diagnostics_of remembers must depend on the engine as well as the text.
TEST(Diagnostics, FollowTheEngineWithoutAnEditToTheText) {
  LatexProject project = sample().latex_project;
  project.main_tex.insert(project.main_tex.find("\\end{document}"), "Ωmega 漢字\n");
  project.engine = LatexEngine::PdfLatex;
  const auto warns_of_pdflatex = [](const std::vector<LatexDiagnostic>& diagnostics) {
    for (const LatexDiagnostic& diagnostic : diagnostics) {
      if (diagnostic.message.find("XeLaTeX") != std::string::npos) return true;
    }
    return false;
  };
  EXPECT_TRUE(warns_of_pdflatex(diagnostics_of(project)));
  project.engine = LatexEngine::XeLatex;
  EXPECT_FALSE(warns_of_pdflatex(diagnostics_of(project)));
}

// The remembered views follow every edit of main.tex as typing makes them: each equals a fresh
// computation, and the engine warning moves with its line, goes with a comment and comes back.
TEST(DerivedViews, FollowEachEditOfMainTex) {
  LatexProject project = sample().latex_project;
  project.engine = LatexEngine::PdfLatex;
  const auto engine_warning = [&]() -> std::optional<LatexDiagnostic> {
    for (const LatexDiagnostic& diagnostic : diagnostics_of(project)) {
      if (diagnostic.message.find("pdfLaTeX cannot typeset") != std::string::npos) {
        return diagnostic;
      }
    }
    return std::nullopt;
  };
  std::string& tex = project.main_tex;
  // Gives the 1-based line of a byte offset: one plus the number of newlines before it.
  const auto line_of = [&](std::size_t pos) {
    return static_cast<std::uint64_t>(1 + std::count(tex.begin(), tex.begin() + pos, '\n'));
  };
  struct Step {
    const char* name;
    std::function<void()> edit;
    bool warned;
  };
  // Holds the offset where the "Ωmega" line starts; the later steps insert and erase characters at
  // that offset.
  std::size_t omega = 0;
  const std::vector<Step> steps = {
      {"a Greek word typed",
       [&] {
         omega = tex.find("\\end{document}");
         tex.insert(omega, "Ωmega\n");
       },
       true},
      {"a line typed above it",
       [&] {
         tex.insert(tex.find("\\begin{document}"), "extra words here\n");
         omega = tex.find("Ωmega");
       },
       true},
      {"the line commented out", [&] { tex.insert(omega, "%"); }, false},
      {"the comment sign escaped", [&] { tex.insert(omega, "\\"); }, true},
      {"the escape removed again", [&] { tex.erase(omega, 1); }, false},
      {"the comment removed", [&] { tex.erase(omega, 1); }, true},
      {"a word typed after it", [&] { tex.insert(omega + 6, " and more"); }, true},
  };
  // The first calls fill the remembered results for the unedited text, so each step after them
  // checks an updated result against a fresh computation.
  diagnostics_of(project);
  word_count_of(tex);
  for (const Step& step : steps) {
    step.edit();
    EXPECT_EQ(diagnostics_of(project), preflight_diagnostics(project)) << step.name;
    // word_count_of is the remembered count; tex_word_count computes it afresh.
    EXPECT_EQ(word_count_of(tex), tex_word_count(tex)) << step.name;
    const auto warning = engine_warning();
    ASSERT_EQ(warning.has_value(), step.warned) << step.name;
    if (warning) {
      EXPECT_EQ(warning->line, line_of(tex.find("Ωmega"))) << step.name;
    }
  }
}

}  // namespace
}  // namespace corvel
