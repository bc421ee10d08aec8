/*
 * Exercises three workspace actions on a CorvelApp that holds the sample document: choosing the
 * LaTeX engine, jumping to the line a diagnostic names, and applying an AI review's output. Each
 * test reads the effects back through app.document, app.view, app.status and app.save, and the
 * unsaved flag is the shared sign that an edit was made.
 */
#include <gtest/gtest.h>

#include "app/workspace_actions.hpp"
#include "model/sample.hpp"

namespace corvel {
namespace {

// Every test that uses this gets a fresh app around the sample document, with nothing unsaved yet.
CorvelApp sample_app() {
  CorvelApp app;
  app.document = sample();
  return app;
}

TEST(ChooseLatexEngine, AChangeIsAnUnsavedEdit) {
  CorvelApp app = sample_app();
  const LatexEngine first = app.document.latex_project.engine;
  choose_latex_engine(app, first);
  EXPECT_FALSE(app.save.unsaved()) << "choosing the engine already set changes nothing";

  // Picks whichever of the two engines differs from the current one, so the second call is a real
  // change whatever engine the sample starts with.
  const LatexEngine other =
      first == LatexEngine::XeLatex ? LatexEngine::LuaLatex : LatexEngine::XeLatex;
  choose_latex_engine(app, other);
  EXPECT_EQ(app.document.latex_project.engine, other);
  EXPECT_TRUE(app.save.unsaved());
}

TEST(ShowDiagnosticLine, OpensTheFileTheLineBelongsTo) {
  CorvelApp app;
  app.document = sample();
  // The bibliography target switches the editor view and sets go_to_line only on the bibliography
  // editor; the source editor's stays unset.
  show_diagnostic_line(app, 4, DiagnosticFile::Bibliography);
  EXPECT_EQ(app.view.editor_view, EditorView::Bibliography);
  EXPECT_EQ(app.view.bibliography_editor.go_to_line, 4U);
  EXPECT_FALSE(app.view.source_editor.go_to_line);
  EXPECT_EQ(app.status.text(), "Open references.bib and inspect line 4.");

  // Without a file argument the line goes to the source editor.
  show_diagnostic_line(app, 7);
  EXPECT_EQ(app.view.editor_view, EditorView::Source);
  EXPECT_EQ(app.view.source_editor.go_to_line, 7U);
}

TEST(ApplyReviewOutput, WithoutASectionRecordsNoSnapshot) {
  CorvelApp app = sample_app();
  app.ai_session.output = "A better sentence.";
  app.review_action = ReviewAction::RewriteFormal;
  const CorvelDocument before = app.document;

  // An index equal to the section count points past the last section, and that must leave the
  // document and the save state exactly as they were.
  app.active_section = app.document.sections.size();
  apply_review_output(app);
  EXPECT_EQ(app.document, before);
  EXPECT_FALSE(app.save.unsaved());

  app.active_section = 0;
  apply_review_output(app);
  // A valid section gets exactly one new snapshot, holding the sections as they were before the
  // output replaced that section's content.
  ASSERT_EQ(app.document.snapshots.size(), before.snapshots.size() + 1);
  EXPECT_EQ(app.document.snapshots.back().sections, before.sections);
  EXPECT_EQ(app.document.sections[0].content, "A better sentence.");
  EXPECT_TRUE(app.save.unsaved());
}

}  // namespace
}  // namespace corvel
