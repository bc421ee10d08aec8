#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "app/jobs.hpp"
#include "app/pdf_actions.hpp"
#include "concurrency/runtime.hpp"
#include "latex/toolchain_test_support.hpp"
#include "model/history.hpp"
#include "ui/headless.hpp"
#include "workspace_support.hpp"

namespace corvel {
namespace {

using testing::shown;
using testing::workspace_app;

// The sample with a snapshot, then two sections and main.tex edited, one section deleted.
CorvelApp edited_since_snapshot() {
  CorvelApp app = workspace_app();
  app.view.inspector_tab = InspectorTab::Build;
  auto& sections = app.document.sections;
  sections[0].content = "We study sleep and memory in students.";
  sections[1].content = "First claim here. Second claim there.";
  record_snapshot(app.document, "Before the rewrite");
  sections[0].content = "We study sleep and attention in students.";
  sections[1].content = "First claim here, again. Second claim elsewhere.";
  sections.erase(sections.begin() + 2);
  app.document.latex_project.main_tex += "% a note\n";
  return app;
}

TEST(SnapshotCompare, ListsWhatChangedAndBringsBackASectionOrOneChange) {
  CorvelApp app = edited_since_snapshot();
  const std::string abstract = app.document.sections[0].title;
  const std::string intro = app.document.sections[1].title;
  const std::string method = app.document.snapshots.back().sections[2].title;
  ui::HeadlessUi harness(app);
  ASSERT_TRUE(harness.click("Local snapshots"));
  ASSERT_TRUE(harness.click("Compare##snapshot0"));
  harness.frame();
  ASSERT_TRUE(app.snapshot_compare);
  EXPECT_TRUE(shown(abstract + ": 1 change"));
  EXPECT_TRUE(shown(intro + ": 2 changes"));
  EXPECT_TRUE(shown(method + ": deleted since the snapshot"));
  EXPECT_TRUE(shown("main.tex: 1 change"));
  EXPECT_FALSE(shown("references.bib: 1 change"));
  EXPECT_NE(harness.find("memory##deleted"), nullptr);
  EXPECT_NE(harness.find("attention##inserted"), nullptr);

  // One change of the introduction back; the other stays.
  const std::size_t snapshots = app.document.snapshots.size();
  ASSERT_TRUE(harness.click("Bring back this change##part2_2"));
  EXPECT_EQ(app.document.sections[1].content, "First claim here, again. Second claim there.");
  EXPECT_EQ(app.document.snapshots.size(), snapshots + 1);
  EXPECT_EQ(app.document.snapshots.back().reason, "Before bringing back from a snapshot");
  EXPECT_EQ(app.status.text(), "Brought back a change to " + intro +
                                   " from the snapshot \"Before the rewrite\". Save to keep it.");
  harness.frame();
  EXPECT_TRUE(shown(intro + ": 1 change"));
  ASSERT_TRUE(harness.click("Undo##status"));
  EXPECT_EQ(app.document.sections[1].content, "First claim here, again. Second claim elsewhere.");

  // The whole abstract back, then Undo.
  harness.frame();
  EXPECT_TRUE(shown(intro + ": 2 changes"));
  ASSERT_TRUE(harness.click("Bring back##part1"));
  EXPECT_EQ(app.document.sections[0].content, "We study sleep and memory in students.");
  harness.frame();
  EXPECT_FALSE(shown(abstract + ": 1 change"));
  ASSERT_TRUE(harness.click("Undo##status"));
  EXPECT_EQ(app.document.sections[0].content, "We study sleep and attention in students.");

  // The deleted section comes back in its place.
  harness.frame();
  ASSERT_TRUE(harness.click("Bring back##part3"));
  ASSERT_GE(app.document.sections.size(), 3U);
  EXPECT_EQ(app.document.sections[2].title, method);
  harness.frame();
  EXPECT_FALSE(shown(method + ": deleted since the snapshot"));
  ASSERT_TRUE(harness.click("Close##snapshot_compare"));
  EXPECT_FALSE(app.snapshot_compare);
}

// A real latexdiff and TeX compile beside the main build, on a worker. With a detached PDF the
// result opens in the viewer (here a stand-in that notes what it was given); otherwise the PDF
// column shows it until "Back to main.pdf".
TEST(ChangesPdf, BuiltBesideTheMainBuildAndShown) {
  testing::TempDir home;
  testing::TempDir bin;
  const auto opened = bin.path() / "opened";
  testing::write_script(bin.path() / "xdg-open", "echo \"$1\" > '" + opened.string() + "'\n");
  testing::ScopedEnv data("XDG_DATA_HOME", home.path().string());
  testing::ScopedEnv path("PATH", bin.path().string() + ":" + std::getenv("PATH"));
  const auto main_build = home.path() / "Corvel" / "latex-build";
  std::filesystem::create_directories(main_build);
  testing::write_file(main_build / "main.tex", "the main build's own file");

  auto runtime = concurrency::Runtime::create();
  ASSERT_TRUE(runtime);
  auto entered = (*runtime)->enter();
  CorvelApp app = workspace_app();
  app.view.inspector_tab = InspectorTab::Build;
  app.view.pdf_layout = PdfLayout::DetachedPdf;
  app.document.latex_project.engine = LatexEngine::PdfLatex;
  std::string& tex = app.document.latex_project.main_tex;
  const std::string end = "\\end{document}";
  tex.insert(tex.rfind(end), "The pilot effect was modest.\n\n");
  record_snapshot(app.document, "Submitted version");
  tex.replace(tex.find("pilot effect was modest"), 23, "larger effect was substantial");
  ui::HeadlessUi harness(app);
  const auto build = [&] {
    ASSERT_TRUE(harness.click("Changes PDF##snapshot0"));
    for (int i = 0; i < 3000 && job_running(app, JobKind::ChangesPdf); ++i) {
      poll_jobs(app);
      harness.frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(job_running(app, JobKind::ChangesPdf));
  };
  ASSERT_TRUE(harness.click("Local snapshots"));
  build();
  ASSERT_TRUE(app.changes_pdf) << app.status.text();
  EXPECT_EQ(*app.changes_pdf, home.path() / "Corvel" / "latex-changes" / "main.pdf");
  EXPECT_TRUE(app.status.text().starts_with("Opened the changes PDF since \"Submitted version\""))
      << app.status.text();
  EXPECT_EQ(testing::read_file(opened), app.changes_pdf->string() + "\n");
  EXPECT_EQ(testing::read_file(main_build / "main.tex"), "the main build's own file");
  EXPECT_FALSE(std::filesystem::exists(main_build / "main.pdf"));
  EXPECT_FALSE(app.pdf.changes_since);

  std::filesystem::remove(opened);
  app.view.pdf_layout = PdfLayout::SourceAndPdf;
  build();
  EXPECT_FALSE(std::filesystem::exists(opened));
  for (int i = 0; i < 500 && !app.pdf.pool; ++i) {
    harness.frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(app.pdf.pool) << app.pdf.error;
  EXPECT_EQ(app.pdf.file, *app.changes_pdf);
  harness.frame();
  EXPECT_TRUE(shown("Changes since \"Submitted version\""));
  // Its pages come from latexdiff's text: no jump claims a main.tex line.
  EXPECT_NE(sync_problem(app).find("changes PDF"), std::string::npos);
  ASSERT_TRUE(harness.click("Back to main.pdf##pdf"));
  EXPECT_FALSE(app.pdf.changes_since);
  (*runtime)->shutdown();
}

}  // namespace
}  // namespace corvel
