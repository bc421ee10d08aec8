/*
 * UI tests that drive the workspace through a headless harness. Each test builds a CorvelApp from
 * workspace_app, sets fields on it directly, and wraps it in a HeadlessUi. It then runs frame(),
 * click() or type_into() and checks both the text the frame drew (through shown) and the app state
 * the widgets changed. Any change made to app between frames takes effect on the next frame.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/actions.hpp"
#include "app/derived_views.hpp"
#include "ui/headless.hpp"
#include "workspace_support.hpp"

namespace corvel {
namespace {

using testing::shown;
using testing::shown_count;
using testing::undefined_sequence_log;
using testing::workspace_app;

TEST(Workspace, SidebarRowsFollowTheDocument) {
  CorvelApp app = workspace_app();
  app.document.sections = {
      {"a", "Intro", SectionKind::Introduction, "", {}},
      {"b", "Motivation", SectionKind::Introduction, "", {}},
      {"c", "Findings", SectionKind::Results, "", {}},
  };
  // The outline indents two blanks per heading level below \section, so Cohort and Nights are
  // checked with two and four leading blanks.
  app.document.latex_project.main_tex =
      "\\section{Setting}\n\\subsection{Cohort}\n\\subsubsection{Nights}\n";
  // With no sources the SOURCES heading is not drawn, and the footer counts zero of them.
  app.document.sources.clear();
  ui::HeadlessUi harness(app);
  harness.frame();
  EXPECT_TRUE(shown("Intro"));
  EXPECT_TRUE(shown("Intro - Motivation"));
  EXPECT_TRUE(shown("Results - Findings"));
  EXPECT_TRUE(shown("OUTLINE"));
  EXPECT_TRUE(shown("Setting"));
  EXPECT_TRUE(shown("  Cohort"));
  EXPECT_TRUE(shown("    Nights"));
  EXPECT_FALSE(shown("SOURCES"));
  EXPECT_TRUE(shown("3 sections / 0 sources"));

  // No headings: no OUTLINE at all. No sections: the heading stays, the Draft has no editor.
  app.document.latex_project.main_tex = "plain words only";
  app.document.sections.clear();
  app.view.editor_view = EditorView::Draft;
  harness.frame();
  EXPECT_FALSE(shown("OUTLINE"));
  EXPECT_TRUE(shown("SECTIONS"));
  EXPECT_TRUE(shown("Untitled section"));
  EXPECT_EQ(harness.find("##draft_editor"), nullptr);
  EXPECT_TRUE(shown("3 words  |  1 refs"));
}

// A thesis-sized outline: the sidebar scrolls to its last heading and to the rows below it,
// and both answer clicks.
TEST(Workspace, LongOutlineScrollsToItsLastHeadingAndTheRowsBelow) {
  CorvelApp app = workspace_app();
  std::string tex;
  // 400 headings, each followed by a line of text, make the outline far taller than the sidebar
  // panel.
  for (int i = 0; i < 400; ++i) tex += "\\section{Heading " + std::to_string(i) + "}\nText.\n";
  app.document.latex_project.main_tex = tex;
  app.view.editor_view = EditorView::Draft;
  ui::HeadlessUi harness(app);
  harness.frame();
  const ui::WidgetRecord* first = harness.find("Heading 0");
  ASSERT_NE(first, nullptr);
  // find returns nullptr for rows that were not drawn inside the panel, so this shows the last
  // heading starts out of view.
  EXPECT_EQ(harness.find("Heading 399"), nullptr);  // far below the panel's edge

  ImGuiIO& io = ImGui::GetIO();
  // The pointer sits at the centre of the first heading's row, so the wheel scrolls the sidebar
  // and not another panel.
  const ImVec2 over_sidebar((first->min.x + first->max.x) / 2, (first->min.y + first->max.y) / 2);
  // The loop scrolls until the last heading is drawn; the 300-frame cap ends the test if scrolling
  // never reaches it.
  for (int i = 0; i < 300 && harness.find("Heading 399") == nullptr; ++i) {
    io.MousePos = over_sidebar;
    io.MouseWheel = -5.0F;
    harness.frame();
  }
  ASSERT_TRUE(harness.click("Heading 399"));
  // Clicking an outline heading opens the Source view, while a section row opens the Draft view.
  EXPECT_EQ(app.view.editor_view, EditorView::Source);
  // On to the end: the section rows below the outline are where they are drawn.
  for (int i = 0; i < 20; ++i) {
    io.MousePos = over_sidebar;
    io.MouseWheel = -5.0F;
    harness.frame();
  }
  ASSERT_TRUE(harness.click("Method - Methodology"));
  EXPECT_EQ(app.active_section, 2U);
  EXPECT_EQ(app.view.editor_view, EditorView::Draft);
}

TEST(Workspace, SectionRowClearsThePreviewAndTheAnswer) {
  CorvelApp app = workspace_app();
  // build_preview sets app.preview, and a stored AI answer is added, so the section click below
  // can be seen to clear both.
  build_preview(app);
  app.ai_session.output = "An answer about the abstract.";
  ASSERT_TRUE(app.preview);
  ui::HeadlessUi harness(app);
  ASSERT_TRUE(harness.click("Method - Methodology"));
  EXPECT_EQ(app.active_section, 2U);
  EXPECT_EQ(app.view.editor_view, EditorView::Draft);
  EXPECT_FALSE(app.preview);
  EXPECT_TRUE(app.ai_session.output.empty());
  EXPECT_TRUE(shown("No response yet."));
}

TEST(Workspace, TypingInAnyEditorMarksTheDocumentUnsaved) {
  struct Case {
    EditorView view;
    const char* editor;
  };
  for (const Case& c :
       {Case{EditorView::Source, "##source_editor"}, Case{EditorView::Bibliography, "##bib_editor"},
        Case{EditorView::Draft, "##draft_editor"}}) {
    SCOPED_TRACE(c.editor);
    // Each editor starts from a fresh app, so the unsaved state from one case cannot carry into
    // the next.
    CorvelApp app = workspace_app();
    app.view.editor_view = c.view;
    ui::HeadlessUi harness(app);
    harness.frame();
    // No vault yet: never "Saved".
    EXPECT_TRUE(shown("Not saved yet"));
    EXPECT_FALSE(shown("Saved"));
    EXPECT_FALSE(shown("Unsaved"));
    ASSERT_TRUE(harness.type_into(c.editor, "z"));
    // The frame that took the keystroke already shows it.
    EXPECT_TRUE(app.save.unsaved());
    EXPECT_TRUE(shown("Unsaved"));
    EXPECT_TRUE(shown("Save changes"));
    EXPECT_FALSE(shown("Not saved yet"));
  }
}

TEST(Workspace, ViewButtonsAndLayoutComboSwitchTheCentralArea) {
  CorvelApp app = workspace_app();
  ui::HeadlessUi harness(app);
  ASSERT_TRUE(harness.click("Bibliography"));
  EXPECT_EQ(app.view.editor_view, EditorView::Bibliography);
  harness.frame();
  EXPECT_NE(harness.find("+ Entry"), nullptr);
  ASSERT_TRUE(harness.click("+ Entry"));
  EXPECT_EQ(app.status.text(), "Added BibTeX entry template NewSource2");

  ASSERT_TRUE(harness.click("main.tex"));
  EXPECT_EQ(app.view.editor_view, EditorView::Source);
  EXPECT_TRUE(shown("No PDF compiled yet"));
  // The layout combo is opened by its id, and then its entry is picked by its label.
  ASSERT_TRUE(harness.click("##layout_select"));
  ASSERT_TRUE(harness.click("Detached PDF"));
  EXPECT_EQ(app.view.pdf_layout, PdfLayout::DetachedPdf);
  harness.frame();
  EXPECT_TRUE(
      shown("Detached PDF keeps source editing primary and opens the compiled file in "
            "your system viewer."));
  EXPECT_NE(harness.find("##source_editor"), nullptr);

  // The layout is set directly rather than through the combo; the next frame drops the source
  // editor but keeps the PDF placeholder.
  app.view.pdf_layout = PdfLayout::PdfOnly;
  harness.frame();
  EXPECT_EQ(harness.find("##source_editor"), nullptr);
  EXPECT_TRUE(shown("No PDF compiled yet"));
}

TEST(Workspace, PdfCardShowsTheFirstFourDiagnostics) {
  CorvelApp app = workspace_app();
  // The five-entry log is confirmed to parse into five diagnostics, so the card's cut at four can
  // be tested against the fifth.
  app.document.latex_project.compile_log = undefined_sequence_log(5);
  const auto diagnostics = diagnostics_of(app.document.latex_project);
  ASSERT_EQ(diagnostics.size(), 5U);
  ui::HeadlessUi harness(app);
  harness.frame();
  EXPECT_TRUE(shown("Latest diagnostics"));
  for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(shown(diagnostics[i].message)) << i;
  EXPECT_FALSE(shown(diagnostics[4].message));

  // With the log emptied there are no diagnostics, and the card shows its placeholder text.
  app.document.latex_project.compile_log.clear();
  harness.frame();
  EXPECT_TRUE(shown("No diagnostics to show."));
}

TEST(Workspace, PdfCardNamesTheCompiledFile) {
  CorvelApp app = workspace_app();
  // Once output_pdf is set, the card names that path in place of the recompile hint.
  app.document.latex_project.output_pdf = "/tmp/latex-build/main.pdf";
  ui::HeadlessUi harness(app);
  harness.frame();
  EXPECT_TRUE(shown("PDF compiled locally"));
  EXPECT_TRUE(shown("/tmp/latex-build/main.pdf"));
  EXPECT_FALSE(shown("Recompile to generate main.pdf from local LaTeX tools."));
}

}  // namespace
}  // namespace corvel
