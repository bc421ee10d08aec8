/*
 * Unit tests of the editing helpers, run without a window: word steps and word lookup, cleaning of
 * inserted text, and TextEditState's undo history and reset. All positions are UTF-8 byte offsets,
 * so é or a Greek letter counts two. The multi-byte texts check that no step or lookup lands
 * inside a character.
 */
#include "ui/text_edit.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvel {
namespace {

using ui::EditKind;
using ui::TextEditState;

// Each case steps forward from 0 until the text's size, then backward from the size to 0,
// collecting stops in ascending order. In "f(x) = y", each bracket and "=" is its own word, and
// spaces are never a stop. In the Unicode case, "café " takes 6 bytes and the five Greek letters
// 10 more plus a space, giving 17, and "end" reaches 20.
TEST(TextEdit, WordStepsStopAtWordStartsAcrossClasses) {
  struct Case {
    std::string text;
    std::vector<std::size_t> forward;   // next_word_start from 0 until the end
    std::vector<std::size_t> backward;  // previous_word_start from the end until 0, ascending
  };
  const std::vector<Case> cases = {
      {"one two  three", {4, 9, 14}, {0, 4, 9}},
      {"f(x) = y", {1, 2, 3, 5, 7, 8}, {0, 1, 2, 3, 5, 7}},
      {"caf\u00e9 \u03a9\u03bc\u03ad\u03b3\u03b1 end", {6, 17, 20}, {0, 6, 17}},
      {"line\n\nnext", {6, 10}, {0, 6}},
      {"  lead", {2, 6}, {0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::size_t> forward;
    for (std::size_t pos = 0; pos < c.text.size();) {
      pos = ui::next_word_start(c.text, pos);
      forward.push_back(pos);
    }
    EXPECT_EQ(forward, c.forward);
    std::vector<std::size_t> backward;
    for (std::size_t pos = c.text.size(); pos > 0;) {
      pos = ui::previous_word_start(c.text, pos);
      backward.insert(backward.begin(), pos);
    }
    EXPECT_EQ(backward, c.backward);
  }
}

// The Greek word starts at byte 7, after "alpha", a comma and a space, and its 8 bytes end at 15.
// Offset 8 falls inside β and still finds the word, and 15, the line's end, belongs to the word
// rather than the newline.
TEST(TextEdit, WordAtStaysInItsLine) {
  const std::string text = "alpha, \u03b2\u03ae\u03c4\u03b1\nnext";
  struct Case {
    std::size_t pos;
    std::string word;
  };
  for (const Case& c : std::vector<Case>{{0, "alpha"},
                                         {3, "alpha"},
                                         {5, ","},
                                         {6, " "},
                                         {7, "\u03b2\u03ae\u03c4\u03b1"},
                                         {8, "\u03b2\u03ae\u03c4\u03b1"},   // inside a character
                                         {15, "\u03b2\u03ae\u03c4\u03b1"},  // end of the line
                                         {16, "next"}}) {
    const auto [begin, end] = ui::word_at(text, c.pos);
    EXPECT_EQ(text.substr(begin, end - begin), c.word) << c.pos;
  }
  // Between two newlines the word is empty, begin and end both 2.
  EXPECT_EQ(ui::word_at("a\n\nb", 2), std::make_pair(std::size_t{2}, std::size_t{2}));
}

TEST(TextEdit, InsertionsAreCleanedOfControlsAndBadBytes) {
  // \r\n and a lone \r become \n, tab stays, and \x01 and DEL are dropped. The invalid byte 0xFF
  // becomes the three bytes of U+FFFD, and valid two- and four-byte characters pass unchanged.
  EXPECT_EQ(ui::clean_insertion("a\r\nb\rc\td\x01\x7f"), "a\nb\nc\td");
  EXPECT_EQ(ui::clean_insertion("ok \xFF end"), "ok \xEF\xBF\xBD end");
  EXPECT_EQ(ui::clean_insertion("\u00e9\U0001F600"), "\u00e9\U0001F600");
}

// Typed words undo one at a time, a backspace run as one step, and the selection comes back.
TEST(TextEdit, UndoGroupsRunsAndRestoresTheSelection) {
  std::string text = "Draft: ";
  TextEditState state;
  state.move_to(text.size(), false);
  for (char c : std::string("two words")) state.insert(text, std::string(1, c), EditKind::Typing);
  EXPECT_EQ(text, "Draft: two words");
  for (int i = 0; i < 3; ++i) {
    // Three single-byte backspaces, which the undo list below expects to merge into one step.
    state.replace(text, state.cursor() - 1, state.cursor(), {}, EditKind::Backspace);
  }
  EXPECT_EQ(text, "Draft: two wo");
  // Replacing the selected "Draft" (0 to 5) with "Note" is a step of its own.
  state.select(0, 5);
  state.insert(text, "Note", EditKind::Typing);
  EXPECT_EQ(text, "Note: two wo");

  // Undone newest first: the replacement, the backspace run, then "words" and "two " separately,
  // since typed text splits at the space.
  const std::vector<std::string> undone = {"Draft: two wo", "Draft: two words", "Draft: two ",
                                           "Draft: "};
  for (const std::string& expected : undone) {
    ASSERT_TRUE(state.undo(text));
    EXPECT_EQ(text, expected);
  }
  EXPECT_FALSE(state.undo(text));
  // The first three redos restore "two ", "words" and the backspace run in that order.
  ASSERT_TRUE(state.redo(text));
  ASSERT_TRUE(state.redo(text));
  ASSERT_TRUE(state.redo(text));
  EXPECT_EQ(text, "Draft: two wo");
  ASSERT_TRUE(state.redo(text));
  EXPECT_EQ(text, "Note: two wo");
  ASSERT_TRUE(state.undo(text));
  // The replaced selection is selected again.
  EXPECT_EQ(state.selection_begin(), 0U);
  EXPECT_EQ(state.selection_end(), 5U);

  // A new change drops what could be redone; a move in between starts a new step.
  state.move_to(text.size(), false);
  state.insert(text, "r", EditKind::Typing);
  EXPECT_FALSE(state.redo(text));
  state.move_to(0, false);
  state.insert(text, "A", EditKind::Typing);
  ASSERT_TRUE(state.undo(text));
  EXPECT_EQ(text, "Draft: two wor");
}

TEST(TextEdit, ResetKeepsTheCursorOnACharacterAndDropsHistory) {
  // "éé" is 4 bytes. reset_for pulls an offset inside a character back to its start (anchor 3
  // becomes 2), keeps the end offset 4 and clears the history. With "x", both offsets are clamped
  // to its size, 1.
  std::string text = "abc";
  TextEditState state;
  state.move_to(3, false);
  state.insert(text, "d", EditKind::Typing);
  text = "\u00e9\u00e9";  // replaced from outside; offset 4 is the end, 3 is inside a character
  state.select(3, 4);
  state.reset_for(text);
  EXPECT_EQ(state.anchor(), 2U);
  EXPECT_EQ(state.cursor(), 4U);
  EXPECT_FALSE(state.undo(text));
  text = "x";
  state.reset_for(text);
  EXPECT_EQ(state.cursor(), 1U);
  EXPECT_EQ(state.anchor(), 1U);
}

}  // namespace
}  // namespace corvel
