/*
 * Runs the check before submitting on a paper compiled with pdfLaTeX in a scratch home, then
 * checks the findings window and the exported report. SetUp edits a fixture so the paper names an
 * author, cites a key with no entry and hides text. It then compiles the paper, stores the log and
 * PDF, and turns on double-blind checking. Each test starts the check, drains background jobs with
 * finish_jobs, and draws a frame before reading widgets.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <imgui.h>

#include "app/commands.hpp"
#include "app/jobs.hpp"
#include "latex/compile.hpp"
#include "platform/files.hpp"
#include "ui/headless.hpp"
#include "ui_test_support.hpp"
#include "workspace_support.hpp"

namespace corvel {
namespace {

using testing::shown;

// Reads a fixture from the submission folder whole, in binary mode so its line endings stay as
// stored.
std::string fixture(const char* name) {
  std::ifstream in(std::filesystem::path(CORVEL_TEST_FIXTURES) / "submission" / name,
                   std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A compiled paper that names an author (line 2), cites a key the bibliography lacks
// (line 6) and hides text on page 1.
class SubmissionCheckWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tex = fixture("hidden.tex");
    tex.insert(tex.find('\n') + 1, "\\author{Jane Doe}\n");
    tex.insert(tex.find("The effect"), "See~\\cite{ghost}.\n");
    LatexProject& project = app_.document.latex_project;
    project.main_tex = tex;
    // Emptied so \cite{ghost} has no entry to match.
    project.bibliography.clear();
    project.engine = LatexEngine::PdfLatex;
    const std::filesystem::path build = home_.root() / "build";
    std::filesystem::create_directories(build);
    // Compiles into a folder under the scratch home; on failure the assert stops SetUp and prints
    // the log.
    const LatexCompileResult compiled = compile_project_in(project, build);
    ASSERT_TRUE(compiled.success) << compiled.log;
    project.compile_log = compiled.log;
    project.output_pdf = compiled.pdf;
    // Double-blind is what turns the \author line into an anonymity finding.
    app_.config.submission_check.double_blind = true;
    app_.view.inspector_tab = InspectorTab::Build;
  }

  testing::TempHome home_;
  testing::EnteredRuntime runtime_;
  CorvelApp app_ = testing::workspace_app();
  ui::HeadlessUi harness_{app_};
};

TEST_F(SubmissionCheckWindow, ListsTheFindingsByKindAndEachButtonGoesToItsPlace) {
  // The first frame draws the Build tab, so the button exists to be clicked.
  harness_.frame();
  ASSERT_TRUE(harness_.click("Check before submitting"));
  testing::finish_jobs(app_);
  harness_.frame();
  ASSERT_TRUE(app_.submission.report);
  // The report's markdown is printed when a group heading is missing, showing what was found
  // instead.
  const std::string listing = submission_report_markdown(*app_.submission.report);
  EXPECT_TRUE(app_.status.text().starts_with("Check before submitting: ")) << app_.status.text();
  ASSERT_TRUE(shown("Anonymity (1)")) << listing;
  ASSERT_TRUE(shown("References (2)")) << listing;
  ASSERT_TRUE(shown("Hidden text (4)")) << listing;
  EXPECT_TRUE(shown("\\author names someone: \"Jane Doe\""));

  // The groups come in their order down the window.
  const auto top = [&](std::string_view text) { return harness_.find(text)->min.y; };
  EXPECT_LT(top("Anonymity (1)"), top("References (2)"));
  EXPECT_LT(top("References (2)"), top("Hidden text (4)"));

  // A one-line fix is offered as it would be typed.
  EXPECT_TRUE(shown("Fix: \\author{Anonymous}"));
  ASSERT_TRUE(harness_.click("Copy fix"));
  EXPECT_STREQ(ImGui::GetClipboardText(), "\\author{Anonymous}");

  ASSERT_TRUE(harness_.click("main.tex line 2"));
  EXPECT_EQ(app_.view.editor_view, EditorView::Source);
  EXPECT_EQ(app_.status.text(), "Open main.tex and inspect line 2.");

  ASSERT_TRUE(harness_.click("main.tex line 6"));
  EXPECT_EQ(app_.status.text(), "Open main.tex and inspect line 6.");

  // Set to source only so the PDF link can be seen switching the layout to source and PDF.
  app_.view.pdf_layout = PdfLayout::SourceOnly;
  ASSERT_TRUE(harness_.click("PDF page 1"));
  EXPECT_EQ(app_.view.pdf_page, 1u);
  EXPECT_EQ(app_.view.pdf_layout, PdfLayout::SourceAndPdf);
  EXPECT_EQ(app_.status.text(), "See page 1 of the PDF.");
}

TEST_F(SubmissionCheckWindow, ExportWritesTheReportAndTheSettingsAreKept) {
  // A five-word limit yields exactly one Limits finding.
  app_.config.submission_check.limits.words = 5;
  run_command(app_, Command::CheckBeforeSubmitting);
  testing::finish_jobs(app_);
  harness_.frame();
  EXPECT_TRUE(shown("Limits (1)"));
  const std::filesystem::path target = home_.root() / "out" / "check.md";
  app_.submission.report_path = target.string();
  ASSERT_TRUE(harness_.click("Export report"));
  // The export runs as a background job, so it is drained before the file and status are read.
  testing::finish_jobs(app_);
  EXPECT_EQ(app_.status.text(), "Report written to " + target.string());
  const auto written = platform::read_file(target);
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(*written, submission_report_markdown(*app_.submission.report));
  EXPECT_NE(written->find("## Hidden text (4)\n"), std::string::npos) << *written;
  // The double-blind choice and the limit went into the settings file.
  const AppConfig saved =
      AppConfig::load(app_.config_file.empty() ? config_path() : app_.config_file);
  EXPECT_EQ(saved.submission_check, app_.config.submission_check);
}

}  // namespace
}  // namespace corvel
