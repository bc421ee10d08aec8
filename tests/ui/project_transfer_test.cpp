/*
 * Tests importing and exporting a LaTeX project through the dialogs the UI opens. DialogStandIn
 * registers a function as the platform file dialog for its lifetime; it answers each request with
 * one fixed FileDialogAnswer and records the requests, so tests can check which kind of dialog was
 * asked for. The fixture writes a zip holding two candidate main files, an included section, a
 * figure and a non-LaTeX file. click() presses a button, then finishes jobs and settles, so each
 * step sees the previous step's outcome.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/commands.hpp"
#include "archive/zip_reader.hpp"
#include "archive/zip_writer.hpp"
#include "platform/file_dialog.hpp"
#include "ui/headless.hpp"
#include "ui_test_support.hpp"

namespace corvel {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Both constants have a \documentclass and a document environment, which makes the zip offer two
// main files to choose between.
const std::string kPaper =
    "\\documentclass{article}\n\\begin{document}\n\\input{sections/intro}\n\\end{document}\n";
const std::string kPoster = "\\documentclass{beamer}\n\\begin{document}Poster\\end{document}\n";

// The system dialog's part: answers with `paths`, or says there is none, and notes each ask.
class DialogStandIn {
 public:
  explicit DialogStandIn(platform::FileDialogAnswer answer) : answer_(std::move(answer)) {
    // The lambda captures this, so the object must outlive every dialog call; copying is deleted
    // and the destructor unregisters it.
    platform::set_file_dialog_stand_in([this](const platform::FileDialogRequest& request) {
      asked_.push_back(request);
      return answer_;
    });
  }
  ~DialogStandIn() { platform::set_file_dialog_stand_in(nullptr); }
  DialogStandIn(const DialogStandIn&) = delete;
  DialogStandIn& operator=(const DialogStandIn&) = delete;

  const std::vector<platform::FileDialogRequest>& asked() const { return asked_; }

 private:
  platform::FileDialogAnswer answer_;
  std::vector<platform::FileDialogRequest> asked_;
};

// A Chosen answer naming the one path given.
platform::FileDialogAnswer chosen(const std::filesystem::path& path) {
  return {platform::FileDialogOutcome::Chosen, {path.string()}};
}

class ProjectTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.view.show_start_dialog = false;
    zip_ = home_.root() / "two-mains.zip";
    const std::vector<ProjectFile> files = {
        {"paper.tex", file_bytes(kPaper)},
        {"poster.tex", file_bytes(kPoster)},
        {"sections/intro.tex", file_bytes("We begin.\n")},
        {"figures/plot.png", file_bytes("\x89PNG figure bytes")},
        {"notes.docx", file_bytes("not LaTeX")}};
    // The zip is written before each test, so all three import tests read the same archive.
    ASSERT_TRUE(archive::write_zip(zip_, files));
  }

  // Clicks and lets the jobs that started end, as the next frames would.
  void click(std::string_view label) {
    // Fails the test, naming the label, when no such button was drawn.
    ASSERT_TRUE(harness_.click(label)) << label;
    testing::finish_jobs(app_);
    harness_.settle();
  }

  testing::TempHome home_;
  testing::EnteredRuntime runtime_;
  CorvelApp app_ = testing::fresh_app();
  ui::HeadlessUi harness_{app_};
  std::filesystem::path zip_;
};

TEST_F(ProjectTransfer, ImportAsksForTheMainFileShowsTheSummaryAndUndoBringsTheOldProjectBack) {
  const LatexProject before = app_.document.latex_project;
  const std::size_t snapshots = app_.document.snapshots.size();
  DialogStandIn dialog(chosen(zip_));
  harness_.frame();
  // The zip dialog must be an OpenFile request, and the project stays unchanged while the main
  // file is still to be chosen.
  click("Project##top");
  click("Import LaTeX project\u2026");
  click("Choose .zip\u2026");
  ASSERT_EQ(dialog.asked().size(), 1u);
  EXPECT_EQ(dialog.asked()[0].kind, platform::FileDialogKind::OpenFile);
  ASSERT_TRUE(app_.import_flow);
  ASSERT_EQ(app_.import_flow->stage, ImportFlow::Stage::ChooseMain);
  // Nothing is replaced while the question stands.
  EXPECT_EQ(app_.document.latex_project, before);

  // With poster.tex as main, four files count: paper.tex, sections/intro.tex, figures/plot.png and
  // the main text. notes.docx is the one skipped.
  click("poster.tex");
  click("Continue");
  ASSERT_EQ(app_.import_flow->stage, ImportFlow::Stage::Summary);
  ASSERT_EQ(app_.import_flow->imported->skipped.size(), 1u);
  EXPECT_EQ(app_.import_flow->imported->skipped[0].path, "notes.docx");
  EXPECT_EQ(app_.document.latex_project, before);

  // Replacing takes a snapshot of the old project first, which is why Undo can bring it back
  // exactly.
  click("Replace the LaTeX project");
  EXPECT_FALSE(app_.import_flow);
  EXPECT_EQ(app_.document.latex_project.main_tex, kPoster);
  std::vector<std::string> paths;
  for (const ProjectFile& file : app_.document.latex_project.files) paths.push_back(file.path);
  EXPECT_THAT(paths, ElementsAre("paper.tex", "sections/intro.tex", "figures/plot.png"));
  EXPECT_THAT(app_.status.text(), HasSubstr("Imported two-mains.zip: 4 files"));
  ASSERT_EQ(app_.document.snapshots.size(), snapshots + 1);
  EXPECT_EQ(app_.document.snapshots.back().reason, "Before import of two-mains.zip");
  EXPECT_EQ(app_.document.snapshots.back().latex_project, before);
  EXPECT_TRUE(app_.save.unsaved());

  click("Undo");
  EXPECT_EQ(app_.document.latex_project, before);
}

TEST_F(ProjectTransfer, WithoutAFileDialogThePathIsTypedAndARefusalIsShown) {
  // With the dialog Unavailable, Choose folder only sets file_dialog_unavailable, and the path is
  // then typed into ##import_path.
  DialogStandIn dialog({platform::FileDialogOutcome::Unavailable, {}});
  run_command(app_, Command::ImportProject);
  harness_.settle();
  click("Choose folder\u2026");
  EXPECT_TRUE(app_.file_dialog_unavailable);
  // A folder with no main file: refused in the window, the project untouched.
  const auto folder = home_.root() / "chapters";
  testing::write_file(folder / "intro.tex", "\\section{Intro}\n");
  const LatexProject before = app_.document.latex_project;
  ASSERT_TRUE(harness_.type_into("##import_path", folder.string()));
  click("Read");
  ASSERT_TRUE(app_.import_flow);
  EXPECT_EQ(app_.import_flow->stage, ImportFlow::Stage::ChooseSource);
  EXPECT_THAT(app_.import_flow->error, HasSubstr("no .tex file in chapters has both"));
  EXPECT_EQ(app_.document.latex_project, before);

  // The limit in the settings holds for the whole project.
  app_.config.import_limit_mb = 1;
  testing::write_file(folder / "main.tex", kPaper);
  testing::write_file(folder / "figures" / "scan1.pdf", std::string(600 * 1024, 'x'));
  testing::write_file(folder / "figures" / "scan2.pdf", std::string(600 * 1024, 'y'));
  click("Read");
  EXPECT_EQ(app_.import_flow->error,
            "Not imported: the files of chapters come to 1.2 MB, above the import limit of 1.0 MB");
  EXPECT_EQ(app_.document.latex_project, before);
  click("Cancel");
  EXPECT_FALSE(app_.import_flow);
}

TEST_F(ProjectTransfer, ExportWritesTheZipTheDialogNamed) {
  // The name has no extension, so the export must add .zip to it.
  const auto target = home_.root() / "out" / "submission";
  std::filesystem::create_directories(target.parent_path());
  DialogStandIn dialog(chosen(target));
  app_.document.latex_project.files = {{"figures/plot.png", file_bytes("figure")}};
  run_command(app_, Command::ExportProject);
  harness_.settle();
  // Turning on comment stripping is checked on export_flow before Export… closes the flow.
  click("Strip comments from the .tex files (arXiv publishes the sources)");
  EXPECT_TRUE(app_.export_flow->options.strip_comments);
  click("Export\u2026");
  ASSERT_EQ(dialog.asked().size(), 1u);
  EXPECT_EQ(dialog.asked()[0].kind, platform::FileDialogKind::SaveFile);
  EXPECT_FALSE(app_.export_flow);
  // ".zip" is added to a name chosen without it.
  auto zip = archive::open_zip(home_.root() / "out" / "submission.zip", {});
  ASSERT_TRUE(zip) << zip.error() << " / " << app_.status.text();
  std::vector<std::string> names;
  for (const auto& entry : (*zip)->entries()) names.push_back(entry.name);
  // The sample's main.tex and references.bib come first, then the one figure set above.
  EXPECT_THAT(names, ElementsAre("main.tex", "references.bib", "figures/plot.png"));
  // No compile ran: the status says the .bbl is missing.
  EXPECT_THAT(app_.status.text(), HasSubstr("No main.bbl went with them"));
}

// Choose file… in the privacy history asks for a SaveFile dialog suggesting ai-use-statement.md.
// The chosen path, spaces included, becomes statement_path and the file is written at once.
TEST_F(ProjectTransfer, TheAiUseStatementGoesWhereTheSaveDialogSays) {
  const auto target = home_.root() / "papers" / "statement for the journal.md";
  DialogStandIn dialog(chosen(target));
  ASSERT_TRUE(harness_.click("Privacy history"));
  click("Choose file\u2026");
  ASSERT_EQ(dialog.asked().size(), 1u);
  EXPECT_EQ(dialog.asked()[0].kind, platform::FileDialogKind::SaveFile);
  EXPECT_EQ(dialog.asked()[0].suggested_name, "ai-use-statement.md");
  EXPECT_EQ(app_.statement_path, target.string());
  EXPECT_EQ(app_.status.text(), "AI-use statement written to " + target.string());
  EXPECT_TRUE(std::filesystem::is_regular_file(target));
}

}  // namespace
}  // namespace corvel
