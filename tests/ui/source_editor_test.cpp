#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <imgui.h>

#include "ui/fonts.hpp"
#include "ui/headless.hpp"
#include "workspace_support.hpp"

namespace corvel {
namespace {

using testing::shown;
using ui::kCtrl;
using ui::kShift;
namespace keys = ui::keys;

// A main.tex of `count` numbered lines, line `long_line` a paragraph that wraps.
std::string numbered_source(int count, int long_line) {
  std::string text;
  for (int line = 1; line <= count; ++line) {
    if (line == long_line) {
      for (int i = 0; i < 40; ++i) text += "a paragraph long enough to wrap ";
    } else {
      text += "line " + std::to_string(line);
    }
    if (line < count) text += "\n";
  }
  return text;
}

// The main.tex editor alone, on a text of the test's choosing.
class SourceEditor : public ::testing::Test {
 protected:
  SourceEditor() {
    app_.view.editor_view = EditorView::Source;
    app_.view.pdf_layout = PdfLayout::SourceOnly;
  }
  std::string& tex() { return app_.document.latex_project.main_tex; }
  void open(const std::string& text) {
    tex() = text;
    ASSERT_TRUE(harness_.click("##source_editor"));
  }
  // Where the gutter shows the number of line `n`, if it is on screen.
  const ui::WidgetRecord* number(int n) const {
    return harness_.find("line_number_" + std::to_string(n));
  }
  std::size_t cursor() const { return app_.view.source_editor.cursor.value_or(std::string::npos); }
  std::size_t line_start(int n) {
    std::size_t pos = 0;
    for (int line = 1; line < n; ++line) pos = tex().find('\n', pos) + 1;
    return pos;
  }
  float row_height() const { return ui::mono_font(ui::kDefaultTextSize)->FontSize; }

  CorvelApp app_ = testing::workspace_app();
  ui::HeadlessUi harness_{app_};
};

TEST_F(SourceEditor, NumbersLogicalLinesAndLeavesWrappedRowsBare) {
  open(numbered_source(6, 3));
  for (int n = 1; n <= 6; ++n) ASSERT_NE(number(n), nullptr) << n;
  EXPECT_EQ(number(7), nullptr);
  // Line 3 wraps over several rows: line 4's number is that many rows lower, with no number
  // beside the rows in between.
  const float gap = number(4)->min.y - number(3)->min.y;
  EXPECT_GT(gap, row_height() * 2.5F);
  EXPECT_FLOAT_EQ(number(3)->min.y - number(2)->min.y, row_height());
  // The number column does not move with the text's wrapping.
  EXPECT_FLOAT_EQ(number(1)->max.x, number(6)->max.x);
}

TEST_F(SourceEditor, GoToLineWithCtrlG) {
  open(numbered_source(400, 0));
  harness_.press_key('G', kCtrl);
  ASSERT_TRUE(harness_.type_into("##go_to_line", "250"));
  harness_.press_key(keys::kEnter);
  EXPECT_EQ(cursor(), line_start(250));
  EXPECT_NE(number(250), nullptr);
  // The editor has the keyboard again: typing goes to line 250.
  harness_.type("X");
  EXPECT_EQ(tex().substr(line_start(250), 9), "Xline 250");
}

TEST_F(SourceEditor, DiagnosticLineButtonPutsTheCursorOnItsLine) {
  tex() = numbered_source(300, 10);
  app_.document.latex_project.compile_log = testing::undefined_sequence_log(1, 212);
  app_.view.inspector_tab = InspectorTab::Build;
  app_.view.editor_view = EditorView::Draft;
  harness_.frame();
  ASSERT_TRUE(harness_.click("Line 212"));
  EXPECT_EQ(app_.view.editor_view, EditorView::Source);
  EXPECT_EQ(app_.status.text(), "Open main.tex and inspect line 212.");
  EXPECT_EQ(cursor(), line_start(212));
  // Scrolled to it, and the editor takes typing there.
  ASSERT_NE(number(212), nullptr);
  const ui::WidgetRecord* field = harness_.find("##source_editor");
  EXPECT_GT(number(212)->min.y, field->min.y);
  EXPECT_LT(number(212)->max.y, field->max.y);
  harness_.type("%");
  EXPECT_EQ(tex().substr(line_start(212), 9), "%line 212");
}

TEST_F(SourceEditor, FindCountsAndStepsWithCaseAndWholeWord) {
  open("Sleep sleep SLEEP asleep\nsleep");
  // The query field has the keyboard as the bar opens; what is typed at once is not lost.
  harness_.press_key('F', kCtrl);
  harness_.type("sleep");
  harness_.settle();
  EXPECT_TRUE(shown("1 of 5"));
  harness_.press_key(keys::kEnter);
  EXPECT_TRUE(shown("2 of 5"));
  // The field takes the keyboard back a frame after Enter; keys come slower than frames.
  harness_.frame();
  harness_.press_key(keys::kEnter, kShift);
  EXPECT_TRUE(shown("1 of 5"));
  ASSERT_TRUE(harness_.click("Match case"));
  harness_.frame();
  EXPECT_TRUE(harness_.find("3 matches") || shown("1 of 3") || shown("2 of 3"));
  ASSERT_TRUE(harness_.click("Whole word"));
  harness_.frame();
  ASSERT_TRUE(harness_.click("Next"));
  EXPECT_TRUE(shown("1 of 2") || shown("2 of 2"));
  // Escape closes the bar and gives the keyboard back to the text.
  ASSERT_TRUE(harness_.click("##find_query"));
  harness_.press_key(keys::kEscape);
  EXPECT_EQ(harness_.find("##find_query"), nullptr);
  harness_.press_key(keys::kEnd, kCtrl);
  harness_.type("!");
  EXPECT_EQ(tex(), "Sleep sleep SLEEP asleep\nsleep!");
}

TEST_F(SourceEditor, ReplaceOneThenAllUndoneInOneStep) {
  const std::string original = "cat Cat cats cat\ncat";
  open(original);
  harness_.press_key('H', kCtrl);
  ASSERT_TRUE(harness_.type_into("##find_query", "cat"));
  ASSERT_TRUE(harness_.click("Whole word"));
  ASSERT_TRUE(harness_.type_into("##replace_with", "dog"));
  ASSERT_TRUE(harness_.click("Replace"));
  EXPECT_EQ(tex(), "dog Cat cats cat\ncat");
  ASSERT_TRUE(harness_.click("Replace all"));
  EXPECT_EQ(tex(), "dog dog cats dog\ndog");
  harness_.frame();
  EXPECT_TRUE(shown("No matches"));
  // One undo takes back the whole replace-all, the next the single replacement.
  ASSERT_TRUE(harness_.click("##source_editor"));
  harness_.press_key('Z', kCtrl);
  EXPECT_EQ(tex(), "dog Cat cats cat\ncat");
  harness_.press_key('Z', kCtrl);
  EXPECT_EQ(tex(), original);
}

TEST_F(SourceEditor, CtrlHOpensReplaceFromAnywhereAndTheBarTogglesIt) {
  tex() = "cat cat";
  // Nothing has the keyboard: Ctrl+H still reaches the editor.
  harness_.frame();
  harness_.press_key('H', kCtrl);
  harness_.settle();
  ASSERT_NE(harness_.find("##replace_with"), nullptr);
  // The toggle hides the replace row and shows it again.
  ASSERT_TRUE(harness_.click("Replace\u2026##replace_toggle"));
  harness_.frame();
  EXPECT_EQ(harness_.find("##replace_with"), nullptr);
  ASSERT_NE(harness_.find("##find_query"), nullptr);
  // With the find field holding the keyboard, Ctrl+H opens the replace row there too.
  ASSERT_TRUE(harness_.click("##find_query"));
  harness_.press_key('H', kCtrl);
  harness_.frame();
  EXPECT_NE(harness_.find("##replace_with"), nullptr);
  harness_.press_key('F', kCtrl);
  harness_.frame();
  EXPECT_EQ(harness_.find("##replace_with"), nullptr);
  ASSERT_TRUE(harness_.click("Replace\u2026##replace_toggle"));
  ASSERT_TRUE(harness_.type_into("##find_query", "cat"));
  ASSERT_TRUE(harness_.type_into("##replace_with", "dog"));
  ASSERT_TRUE(harness_.click("Replace all"));
  EXPECT_EQ(tex(), "dog dog");
}

TEST_F(SourceEditor, FindBarInTheDraftEditorToo) {
  app_.view.editor_view = EditorView::Draft;
  app_.document.sections[0].content = "one two one";
  ASSERT_TRUE(harness_.click("##draft_editor"));
  harness_.press_key('H', kCtrl);
  ASSERT_TRUE(harness_.type_into("##find_query", "one"));
  EXPECT_TRUE(shown("1 of 2"));
  ASSERT_TRUE(harness_.type_into("##replace_with", "1"));
  ASSERT_TRUE(harness_.click("Replace all"));
  EXPECT_EQ(app_.document.sections[0].content, "1 two 1");
  EXPECT_TRUE(app_.save.unsaved());
}

TEST_F(SourceEditor, CompletesCitationsLabelsAndEnvironments) {
  struct Case {
    std::string typed;
    std::vector<int> keys;  // pressed after typing
    std::string expected;   // the text after the line's start
  };
  const std::vector<Case> cases = {
      {"\\cite{Sle", {keys::kEnter}, "\\cite{SleepReg2024}"},
      {"\\citep{", {keys::kTab}, "\\citep{SleepReg2024}"},
      {"\\ref{sec:m", {keys::kEnter}, "\\ref{sec:method}"},
      // The list follows typing: "sec:" offers three labels, "d" leaves the discussion.
      {"\\eqref{sec:d", {keys::kEnter}, "\\eqref{sec:discussion}"},
      {"\\autoref{sec:", {keys::kDown, keys::kEnter}, "\\autoref{sec:introduction}"},
      {"\\begin{ite", {keys::kEnter}, "\\begin{itemize}"},
      // Escape closes the list; Enter is a line break again.
      {"\\cite{Sle", {keys::kEscape, keys::kEnter}, "\\cite{Sle\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.typed);
    open("\\label{sec:introduction}\n\\label{sec:method}\n\\label{sec:discussion}\n");
    harness_.press_key(keys::kEnd, kCtrl);
    const std::size_t start = tex().size();
    harness_.type(test.typed);
    for (int key : test.keys) harness_.press_key(key);
    EXPECT_EQ(tex().substr(start), test.expected);
  }
}

TEST_F(SourceEditor, CompletionListShowsKeysWithTitles) {
  open("\n");
  harness_.press_key(keys::kHome, kCtrl);
  harness_.type("\\cite{");
  harness_.frame();
  EXPECT_TRUE(shown("SleepReg2024"));
  // A click on an item takes it.
  ASSERT_TRUE(harness_.click("SleepReg2024"));
  EXPECT_EQ(tex(), "\\cite{SleepReg2024}\n");
}

TEST_F(SourceEditor, RefsCiteInsertsAtTheCursorAsOneUndoStep) {
  app_.view.inspector_tab = InspectorTab::Refs;
  open("Intro text.\n\\end{document}\n");
  harness_.press_key(keys::kHome, kCtrl);
  harness_.press_key(keys::kRight);
  harness_.press_key(keys::kRight);
  ASSERT_TRUE(harness_.click("cite##bib0"));
  EXPECT_EQ(tex(), "In\\cite{SleepReg2024}tro text.\n\\end{document}\n");
  EXPECT_TRUE(app_.save.unsaved());
  // The cursor is after the citation and one undo removes it.
  ASSERT_TRUE(harness_.click("##source_editor"));
  harness_.press_key('Z', kCtrl);
  EXPECT_EQ(tex(), "Intro text.\n\\end{document}\n");
}

TEST_F(SourceEditor, RefsCiteWithoutAnEditorCursorGoesBeforeTheEnd) {
  app_.view.inspector_tab = InspectorTab::Refs;
  app_.view.editor_view = EditorView::Draft;
  tex() = "Intro text.\n\\end{document}\n";
  harness_.frame();
  ASSERT_TRUE(harness_.click("cite##bib0"));
  EXPECT_EQ(tex(), "Intro text.\n\\cite{SleepReg2024}\\end{document}\n");
}

}  // namespace
}  // namespace corvel
