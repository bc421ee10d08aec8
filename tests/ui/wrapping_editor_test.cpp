#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <imgui.h>

#include "text/utf8_repair.hpp"
#include "ui/fonts.hpp"
#include "ui/headless.hpp"
#include "ui/wrap_layout.hpp"
#include "workspace_support.hpp"

namespace corvel {
namespace {

using ui::kCtrl;
using ui::kShift;
namespace keys = ui::keys;

// Prose long enough to wrap in any editor width the window allows.
std::string paragraph() {
  std::string text;
  for (int i = 0; i < 6; ++i) {
    text += "Sleep onset was measured with wrist actigraphy over fourteen nights per person. ";
  }
  text.pop_back();
  return text;
}

// One scripted input: a key with modifiers, or text typed in one frame.
struct Input {
  int key = 0;
  unsigned mods = ui::kNoMods;
  std::string typed;
};
Input key(int code, unsigned mods = ui::kNoMods) {
  return {code, mods, {}};
}
Input text(std::string typed) {
  return {0, ui::kNoMods, std::move(typed)};
}

// The Draft editor on the first section of the sample, driven through real frames.
class DraftEditor : public ::testing::Test {
 protected:
  DraftEditor() { app_.view.editor_view = EditorView::Draft; }

  std::string& content() { return app_.document.sections[app_.active_section].content; }

  // Puts `text` in the section and clicks into the editor.
  void open(const std::string& text) {
    content() = text;
    app_.save = SaveFlow{};
    ASSERT_TRUE(harness_.click("##draft_editor"));
  }

  void play(const std::vector<Input>& inputs) {
    for (const Input& input : inputs) {
      if (input.typed.empty()) {
        harness_.press_key(input.key, input.mods);
      } else {
        harness_.type(input.typed);
      }
    }
  }

  // The text area inside the margins of 12 and 8 points (one point is one pixel here).
  ImVec2 origin() const {
    const ui::WidgetRecord* field = harness_.find("##draft_editor");
    return ImVec2(field->min.x + 12.0F, field->min.y + 8.0F);
  }
  float width() const {
    const ui::WidgetRecord* field = harness_.find("##draft_editor");
    return field->max.x - field->min.x - 24.0F;
  }
  float page_height() const {
    const ui::WidgetRecord* field = harness_.find("##draft_editor");
    return field->max.y - field->min.y - 16.0F;
  }
  const ImFont& mono() const { return *ui::mono_font(ui::kDefaultTextSize); }
  float line_height() const { return mono().FontSize; }
  // A point on visual row `row`, `column` ASCII characters from the left.
  ImVec2 at(std::size_t row, float column) const {
    return ImVec2(origin().x + column * ui::char_advance(mono(), U'a'),
                  origin().y + (static_cast<float>(row) + 0.5F) * line_height());
  }
  std::vector<ui::WrappedLine> wrapped() { return ui::wrap_lines(content(), width(), mono()); }

  std::string copied() {
    harness_.press_key('C', kCtrl);
    return ImGui::GetClipboardText();
  }

  CorvelApp app_ = testing::workspace_app();
  ui::HeadlessUi harness_{app_};
};

TEST_F(DraftEditor, LongParagraphWrapsAtTheFieldWidthAndRewrapsWhenItChanges) {
  const std::string prose = paragraph();
  std::vector<std::size_t> second_rows;
  for (float display_width : {1440.0F, 1100.0F}) {
    SCOPED_TRACE(display_width);
    ImGui::GetIO().DisplaySize.x = display_width;
    open(prose);
    const std::vector<ui::WrappedLine> lines = wrapped();
    ASSERT_GT(lines.size(), 2U);
    // Each row fits the field: nothing to scroll sideways to.
    for (const ui::WrappedLine& line : lines) {
      ui::WrappedLine ink = line;
      while (ink.end > ink.begin && prose[ink.end - 1] == ' ') --ink.end;
      EXPECT_LE(ui::x_of(prose, ink, ink.end, mono()), width());
    }
    // A click at the start of the second row lands where that row begins.
    harness_.click_at(at(1, 0.2F));
    harness_.type("X");
    EXPECT_EQ(content(), prose.substr(0, lines[1].begin) + "X" + prose.substr(lines[1].begin));
    EXPECT_TRUE(app_.save.unsaved());
    EXPECT_TRUE(testing::shown("Unsaved"));
    second_rows.push_back(lines[1].begin);
  }
  EXPECT_GT(second_rows[0], second_rows[1]);
}

TEST_F(DraftEditor, KeysEditWholeCharactersAndWords) {
  struct Case {
    const char* name;
    std::string initial;
    std::vector<Input> inputs;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"backspace takes a two-byte letter",
       "caf\u00e9",
       {key(keys::kEnd, kCtrl), key(keys::kBackspace)},
       "caf"},
      {"delete takes a Greek letter",
       "\u03a9\u03bc\u03ad\u03b3\u03b1",
       {key(keys::kHome, kCtrl), key(keys::kRight), key(keys::kDelete)},
       "\u03a9\u03ad\u03b3\u03b1"},
      {"arrows and backspace over CJK",
       "a\u6570b",
       {key(keys::kHome, kCtrl), key(keys::kRight), key(keys::kRight), key(keys::kBackspace)},
       "ab"},
      {"delete takes a four-byte emoji",
       "\U0001F600x",
       {key(keys::kHome, kCtrl), key(keys::kDelete)},
       "x"},
      {"arrows step over a four-byte emoji",
       "a\U0001F600b",
       {key(keys::kHome, kCtrl), key(keys::kRight), key(keys::kRight), key(keys::kBackspace)},
       "ab"},
      {"typing multi-byte text", "", {text("\u00e9 \u03a9 \u6570")}, "\u00e9 \u03a9 \u6570"},
      {"ctrl+backspace takes a word",
       "one two three",
       {key(keys::kEnd, kCtrl), key(keys::kBackspace, kCtrl)},
       "one two "},
      {"ctrl+delete takes a word and its blank",
       "one two",
       {key(keys::kHome, kCtrl), key(keys::kDelete, kCtrl)},
       "two"},
      {"ctrl+arrows step by word",
       "one two three",
       {key(keys::kHome, kCtrl), key(keys::kRight, kCtrl), key(keys::kRight, kCtrl),
        key(keys::kLeft, kCtrl), text("X")},
       "one Xtwo three"},
      {"shift+left selects, typing replaces",
       "abcd",
       {key(keys::kEnd, kCtrl), key(keys::kLeft, kShift), key(keys::kLeft, kShift), text("Z")},
       "abZ"},
      {"left collapses a selection to its start",
       "abcd",
       {key(keys::kEnd, kCtrl), key(keys::kLeft, kShift), key(keys::kLeft, kShift),
        key(keys::kLeft), text("Z")},
       "abZcd"},
      {"ctrl+a selects everything", "old text", {key('A', kCtrl), text("new")}, "new"},
      {"enter and tab",
       "ab",
       {key(keys::kHome, kCtrl), key(keys::kRight), key(keys::kEnter), key(keys::kTab)},
       "a\n\tb"},
      {"shift+ctrl+home selects to the start",
       "keep cut",
       {key(keys::kEnd, kCtrl), key(keys::kLeft, kCtrl), key(keys::kHome, kCtrl | kShift),
        key(keys::kDelete)},
       "cut"},
      {"cut and paste move a word",
       "alpha beta",
       {key(keys::kHome, kCtrl), key(keys::kRight, kCtrl | kShift), key('X', kCtrl),
        key(keys::kEnd, kCtrl), key('V', kCtrl)},
       "betaalpha "},
      {"copy keeps the text, paste replaces a selection",
       "one two",
       {key(keys::kHome, kCtrl), key(keys::kRight, kCtrl | kShift), key('C', kCtrl),
        key(keys::kEnd, kCtrl), key(keys::kLeft, kCtrl | kShift), key('V', kCtrl)},
       "one one "},
      {"escape leaves the field", "ab", {key(keys::kEscape), text("Z")}, "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(c.initial);
    play(c.inputs);
    EXPECT_EQ(content(), c.expected);
    EXPECT_TRUE(utf8::is_valid(content()));
    EXPECT_EQ(app_.save.unsaved(), c.expected != c.initial);
  }
}

TEST_F(DraftEditor, PasteTakesLineBreaksAndDropsControlCharacters) {
  open("");
  ImGui::SetClipboardText("one\r\ntwo\x01\rthree");
  harness_.press_key('V', kCtrl);
  EXPECT_EQ(content(), "one\ntwo\nthree");
}

TEST_F(DraftEditor, UpDownHomeAndEndFollowTheWrappedRows) {
  const std::string prose = paragraph();
  open(prose);
  const std::vector<ui::WrappedLine> lines = wrapped();
  ASSERT_GE(lines.size(), 3U);

  // Down keeps the column across wrapped rows; Shift+Up selects back one row.
  play({key(keys::kHome, kCtrl), key(keys::kRight), key(keys::kRight), key(keys::kRight),
        key(keys::kDown), key(keys::kDown), key(keys::kUp, kShift)});
  EXPECT_EQ(copied(), prose.substr(lines[1].begin + 3, lines[2].begin - lines[1].begin));

  // Home and End are the row's, not the paragraph's.
  play({key(keys::kHome, kCtrl), key(keys::kDown), key(keys::kEnd), key(keys::kHome, kShift)});
  EXPECT_EQ(copied(), prose.substr(lines[1].begin, lines[1].end - lines[1].begin));
  play({key(keys::kHome, kCtrl), key(keys::kDown), key(keys::kEnd), text("|")});
  EXPECT_EQ(content(), prose.substr(0, lines[1].end) + "|" + prose.substr(lines[1].end));

  // Up on the first row goes to the start, Down on the last to the end.
  open(prose);
  play({key(keys::kHome, kCtrl), key(keys::kRight), key(keys::kUp), text("<")});
  play({key(keys::kEnd, kCtrl), key(keys::kLeft), key(keys::kDown), text(">")});
  EXPECT_EQ(content(), "<" + prose + ">");
}

TEST_F(DraftEditor, PagesAndTheViewFollowTheCursor) {
  std::string numbered;
  for (int i = 0; i < 200; ++i) numbered += "line " + std::to_string(1000 + i) + "\n";
  numbered.pop_back();
  const std::size_t row_bytes = std::string("line 1000\n").size();
  open(numbered);
  const auto rows = static_cast<std::size_t>(page_height() / line_height());
  ASSERT_GT(rows, 10U);

  play({key(keys::kHome, kCtrl), key(keys::kPageDown), text("P")});
  EXPECT_EQ(content().find('P'), rows * row_bytes);

  // After Ctrl+End the last rows show: a click on the top row lands near the end.
  play({key(keys::kEnd, kCtrl)});
  harness_.click_at(at(0, 0.2F));
  harness_.type("Q");
  const std::size_t top_row = content().find('Q') / row_bytes;
  EXPECT_GE(top_row, 200 - rows - 1);
  EXPECT_LE(top_row, 200 - rows + 1);

  // Another section shows from its top.
  app_.document.sections[1].content = numbered;
  app_.active_section = 1;
  harness_.frame();
  harness_.click_at(at(1, 0.2F));
  harness_.type("R");
  EXPECT_EQ(content(), numbered.substr(0, row_bytes) + "R" + numbered.substr(row_bytes));
}

TEST_F(DraftEditor, MouseSelectsWordsAndRanges) {
  open("alpha beta gamma");
  harness_.double_click_at(at(0, 7.5F));
  EXPECT_EQ(copied(), "beta");
  harness_.drag(at(0, 0.2F), at(0, 10.2F));
  EXPECT_EQ(copied(), "alpha beta");
  harness_.click_at(at(0, 6.2F));
  harness_.click_at(at(0, 16.0F), kShift);
  EXPECT_EQ(copied(), "beta gamma");
  EXPECT_FALSE(app_.save.unsaved());
}

TEST_F(DraftEditor, UndoAndRedoTakeTypedWordsBackAndForth) {
  open("Start.");
  play({key(keys::kEnd, kCtrl), text(" More words"), key(keys::kBackspace), key(keys::kBackspace)});
  ASSERT_EQ(content(), "Start. More wor");
  const std::vector<std::string> undone = {"Start. More words", "Start. More ", "Start. ",
                                           "Start."};
  for (const std::string& expected : undone) {
    harness_.press_key('Z', kCtrl);
    EXPECT_EQ(content(), expected);
  }
  harness_.press_key('Z', kCtrl);
  EXPECT_EQ(content(), "Start.");
  harness_.press_key('Y', kCtrl);
  EXPECT_EQ(content(), "Start. ");
  harness_.press_key('Z', kCtrl | kShift);
  EXPECT_EQ(content(), "Start. More ");
  EXPECT_TRUE(app_.save.unsaved());
}

// A section switch or a text set from outside (an applied answer) is a new text: the cursor is
// kept on a character start inside it and the old text's undo steps are gone.
TEST_F(DraftEditor, TextChangedUnderneathDropsHistoryAndClampsTheCursor) {
  open("first section");
  play({key(keys::kEnd, kCtrl), text(" edited")});
  const std::string other = app_.document.sections[1].content;
  app_.active_section = 1;
  harness_.frame();
  harness_.press_key('Z', kCtrl);
  EXPECT_EQ(content(), other);
  EXPECT_EQ(app_.document.sections[0].content, "first section edited");

  open("abcdef");
  play({key(keys::kHome, kCtrl), key(keys::kRight), key(keys::kRight), key(keys::kRight)});
  content() = "\u00e9\u00e9";  // the cursor's offset 3 now falls inside the second letter
  harness_.frame();
  harness_.type("Y");
  EXPECT_EQ(content(), "\u00e9Y\u00e9");
  harness_.press_key('Z', kCtrl);
  harness_.press_key('Z', kCtrl);
  EXPECT_EQ(content(), "\u00e9\u00e9");

  play({key(keys::kEnd, kCtrl)});
  content() = "x";  // shorter than the cursor's offset
  harness_.frame();
  harness_.type("Y");
  EXPECT_EQ(content(), "xY");
}

// A sync or an applied answer rewrites the text the field shows; its rows must be those of the
// new text, whichever part changed.
TEST_F(DraftEditor, RowsFollowATextRewrittenUnderneath) {
  const std::string prose = paragraph();
  const std::string before = prose + "\n\n" + prose + "\n" + prose;
  const std::vector<std::string> rewrites = {
      prose.substr(0, 30) + "a few words put in early " + prose.substr(30) + "\n\n" + prose + "\n" +
          prose,                                        // grows the first paragraph
      prose + "\n" + prose + "\n" + prose,              // drops a blank line
      prose + "\n\n" + prose + " " + prose,             // joins two paragraphs
      prose.substr(0, 50) + "\n" + prose.substr(50),    // splits and shortens
      prose + "\n\n" + prose + "\n" + prose + " tail",  // the end only
      "\u00e9" + before.substr(1),                      // one byte becomes two
  };
  for (const std::string& after : rewrites) {
    SCOPED_TRACE(after.substr(0, 60));
    open(before);
    content() = after;
    harness_.frame();
    const std::vector<ui::WrappedLine> fresh = wrapped();
    for (std::size_t row : {std::size_t{1}, fresh.size() / 2, fresh.size() - 1}) {
      harness_.click_at(at(row, 0.2F));
      harness_.type("X");
      EXPECT_EQ(content(), after.substr(0, fresh[row].begin) + "X" + after.substr(fresh[row].begin))
          << "row " << row;
      harness_.press_key('Z', kCtrl);
      ASSERT_EQ(content(), after);
    }
  }
}

TEST_F(DraftEditor, TakesTheKeyboardOnlyWhileFocused) {
  content() = "text";
  harness_.frame();
  harness_.type("x");
  EXPECT_EQ(content(), "text");
  EXPECT_FALSE(ImGui::GetIO().WantTextInput);

  ASSERT_TRUE(harness_.click("##draft_editor"));
  harness_.frame();
  EXPECT_TRUE(ImGui::GetIO().WantTextInput);
  // The app's own shortcut still works while the field has the keyboard.
  harness_.press_ctrl_k();
  EXPECT_TRUE(app_.view.show_palette);
  EXPECT_EQ(content(), "text");
  app_.view.show_palette = false;

  // A click outside the field lets go of the keyboard.
  ASSERT_TRUE(harness_.click("##draft_editor"));
  const ui::WidgetRecord* field = harness_.find("##draft_editor");
  harness_.click_at(ImVec2(field->min.x + 40.0F, field->min.y - 20.0F));
  harness_.frame();
  EXPECT_FALSE(ImGui::GetIO().WantTextInput);
  harness_.type("x");
  EXPECT_EQ(content(), "text");
  EXPECT_FALSE(app_.save.unsaved());
}

// Dragging the scroll bar moves the view and hands the keyboard back to the field after.
TEST_F(DraftEditor, ScrollBarDragKeepsTheKeyboard) {
  std::string numbered;
  for (int i = 0; i < 200; ++i) numbered += "line " + std::to_string(1000 + i) + "\n";
  open(numbered);
  play({key(keys::kHome, kCtrl)});
  const ui::WidgetRecord* field = harness_.find("##draft_editor");
  const float bar_x = field->max.x - ImGui::GetStyle().ScrollbarSize * 0.5F;
  const ImVec2 bar_top(bar_x, field->min.y + 20.0F), bar_bottom(bar_x, field->max.y - 20.0F);
  harness_.drag(bar_top, bar_bottom);
  harness_.type("Z");
  EXPECT_EQ(content(), "Z" + numbered);
  // Typing brought the cursor's row back into view; dragging again shows late lines on top.
  harness_.drag(bar_top, bar_bottom);
  harness_.click_at(at(0, 0.2F));
  harness_.type("W");
  EXPECT_GT(content().find('W'), content().size() / 2);
}

}  // namespace
}  // namespace corvel
