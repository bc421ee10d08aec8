/*
 * Drives the spelling features through the headless window: the wavy line under a misspelt word,
 * the right-click menu with its suggestions, ignore and add, F7 to step between findings, and the
 * list of findings that jumps into an editor. Each test reads results back through widgets named
 * "misspelt_" plus the word, the source editor's cursor offset and the status line. A test changes
 * the document or view first, then settles the harness before it looks anything up.
 */
#include <gtest/gtest.h>

#include <string>

#include <imgui.h>

#include "app/spelling.hpp"
#include "ui/fonts.hpp"
#include "ui/headless.hpp"
#include "ui/wrap_layout.hpp"
#include "workspace_support.hpp"

namespace corvel {
namespace {

using testing::shown;
using ui::kCtrl;
namespace keys = ui::keys;

// The three editors on texts of the test's choosing, every other text empty, so the only
// misspellings are the ones a test writes.
class SpellingUi : public ::testing::Test {
 protected:
  // Every section is cleared before the first gets correct words, so main.tex's "recieve" at byte
  // 3 is the only misspelling until a test writes another.
  SpellingUi() {
    for (DocumentSection& section : app_.document.sections) section.content.clear();
    app_.document.sections.front().content = "Fine words here.";
    app_.document.latex_project.main_tex = "We recieve data.";
    app_.document.latex_project.bibliography.clear();
    app_.view.editor_view = EditorView::Source;
    app_.view.pdf_layout = PdfLayout::SourceOnly;
    harness_.settle();
  }
  std::string& tex() { return app_.document.latex_project.main_tex; }
  // Gives npos when the source editor has no cursor, so a comparison with an offset fails instead
  // of matching 0.
  std::size_t cursor() const { return app_.view.source_editor.cursor.value_or(std::string::npos); }
  // Width of one character of the default monospaced font, used as the unit for underline spans
  // and click positions.
  float advance() const { return ui::char_advance(*ui::mono_font(ui::kDefaultTextSize), U'm'); }
  ImVec2 middle(const ui::WidgetRecord& record) const {
    return ImVec2((record.min.x + record.max.x) * 0.5F, (record.min.y + record.max.y) * 0.5F);
  }

  CorvelApp app_ = testing::workspace_app();
  ui::HeadlessUi harness_{app_};
};

TEST_F(SpellingUi, TheWavyLineRunsUnderTheMisspeltWordOnly) {
  const ui::WidgetRecord* line = harness_.find("misspelt_recieve");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(harness_.find("misspelt_data"), nullptr);
  // "recieve" has 7 letters, so the line spans 7 advances, give or take half a pixel.
  EXPECT_NEAR(line->max.x - line->min.x, 7.0F * advance(), 0.5F);
  // Just inside either end of the line, a click lands at either end of the word: the line
  // covers the word's letters and nothing more.
  const float y = line->min.y - 2.0F;
  harness_.click_at(ImVec2(line->min.x + advance() * 0.3F, y));
  EXPECT_EQ(cursor(), 3U);
  harness_.click_at(ImVec2(line->max.x - advance() * 0.3F, y));
  EXPECT_EQ(cursor(), 10U);
  // Corrected by typing, the line goes once the check has run.
  harness_.press_key(keys::kBackspace, kCtrl);
  harness_.type("receive");
  harness_.settle();
  ASSERT_EQ(tex(), "We receive data.");
  EXPECT_EQ(harness_.find("misspelt_recieve"), nullptr);
  EXPECT_EQ(harness_.find("misspelt_receive"), nullptr);
}

TEST_F(SpellingUi, ASuggestionReplacesTheWordAndUndoPutsItBack) {
  // Settling after the right-click lets the menu draw before its items are searched.
  ASSERT_TRUE(harness_.right_click("misspelt_recieve"));
  harness_.settle();
  ASSERT_NE(harness_.find("Add to dictionary"), nullptr);
  EXPECT_NE(harness_.find("Ignore in this document"), nullptr);
  // Here "receive" is the suggestion item in the open menu.
  ASSERT_TRUE(harness_.click("receive"));
  harness_.settle();
  EXPECT_EQ(tex(), "We receive data.");
  EXPECT_EQ(harness_.find("Add to dictionary"), nullptr);
  EXPECT_EQ(harness_.find("misspelt_recieve"), nullptr);
  // One step back to the word as it was, one forward again.
  harness_.press_key('Z', kCtrl);
  EXPECT_EQ(tex(), "We recieve data.");
  harness_.press_key('Y', kCtrl);
  EXPECT_EQ(tex(), "We receive data.");
}

TEST_F(SpellingUi, EveryEditorUnderlinesAndItsMenuCanIgnoreOrAdd) {
  // Only the title's invented word should be underlined, while the journal's is not.
  app_.document.latex_project.bibliography =
      "@article{k1,\n  title = {Prospect Theroy},\n  journal = {Jrnalx},\n}\n";
  app_.view.editor_view = EditorView::Bibliography;
  harness_.settle();
  ASSERT_NE(harness_.find("misspelt_Theroy"), nullptr);
  EXPECT_EQ(harness_.find("misspelt_Jrnalx"), nullptr);  // not a title
  ASSERT_TRUE(harness_.right_click("misspelt_Theroy"));
  harness_.settle();
  ASSERT_TRUE(harness_.click("Ignore in this document"));
  harness_.settle();
  EXPECT_EQ(harness_.find("misspelt_Theroy"), nullptr);

  app_.document.sections.front().content = "Our Qzwexi method.";
  app_.view.editor_view = EditorView::Draft;
  harness_.settle();
  ASSERT_NE(harness_.find("misspelt_Qzwexi"), nullptr);
}

TEST_F(SpellingUi, F7MovesTheCursorToTheNextMisspellingAndAround) {
  // There are two misspellings, "Teh" at 0 and "recieve" later. With the cursor at 0, the first F7
  // passes over "Teh", which starts at the cursor, and the second wraps back to it.
  tex() = "Teh start, fine words, a recieve here.";
  harness_.settle();
  ASSERT_TRUE(harness_.click("##source_editor"));
  harness_.press_key(keys::kHome, kCtrl);
  ASSERT_EQ(cursor(), 0U);
  harness_.press_key(keys::kF7);
  EXPECT_EQ(cursor(), tex().find("recieve"));
  EXPECT_EQ(app_.status.text(), "Misspelt: \"recieve\"");
  harness_.press_key(keys::kF7);
  EXPECT_EQ(cursor(), 0U);
  // The editor keeps the keyboard: typing lands at the word.
  harness_.type("X");
  EXPECT_EQ(tex().substr(0, 4), "XTeh");
}

TEST_F(SpellingUi, TheSpellingListJumpsToEachFinding) {
  app_.document.sections.front().content = "Fine words.\nThen a mistaek.";
  app_.view.inspector_tab = InspectorTab::Build;
  harness_.settle();
  EXPECT_TRUE(shown("main.tex, line 1"));
  const std::string title = app_.document.sections.front().title;
  EXPECT_TRUE(shown(title + ", line 2"));
  ASSERT_TRUE(harness_.click("mistaek"));
  harness_.settle();
  EXPECT_EQ(app_.view.editor_view, EditorView::Draft);
  EXPECT_EQ(app_.active_section, 0U);
  EXPECT_EQ(app_.view.draft_editor.cursor, app_.document.sections.front().content.find("mistaek"));
  ASSERT_TRUE(harness_.click("recieve"));
  harness_.settle();
  EXPECT_EQ(app_.view.editor_view, EditorView::Source);
  EXPECT_EQ(cursor(), 3U);
}

}  // namespace
}  // namespace corvel
