#include "ui/wrap_layout.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <imgui.h>

#include "text/utf8_steps.hpp"
#include "ui/fonts.hpp"
#include "ui/headless.hpp"
#include "workspace_support.hpp"

namespace corvel {
namespace {

using ui::WrappedLine;

class WrapLayout : public ::testing::Test {
 protected:
  // The editors' face from the atlas the window builds.
  const ImFont& mono() const { return *ui::mono_font(ui::kDefaultTextSize); }
  // A width that holds exactly `columns` ASCII characters of the monospace face.
  float columns(int count) const {
    return static_cast<float>(count) * ui::char_advance(mono(), U'a') + 0.5F;
  }

  // What must hold for any text and width: the lines cover the text in order, newlines alone
  // between them; every break is at a character start; no line is wider than the width unless
  // it is one character, or the excess is blanks.
  void expect_sound(const std::string& text, float width) const {
    const std::vector<WrappedLine> lines = ui::wrap_lines(text, width, mono());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().begin, 0U);
    EXPECT_EQ(lines.back().end, text.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const WrappedLine& line = lines[i];
      EXPECT_EQ(utf8::floor_boundary(text, line.begin), line.begin);
      EXPECT_EQ(utf8::floor_boundary(text, line.end), line.end);
      if (i + 1 < lines.size()) {
        const std::size_t next = lines[i + 1].begin;
        EXPECT_TRUE(next == line.end || (next == line.end + 1 && text[line.end] == '\n'));
        EXPECT_LT(line.begin, next);
      }
      std::size_t ink_end = line.end;
      while (ink_end > line.begin && (text[ink_end - 1] == ' ' || text[ink_end - 1] == '\t')) {
        --ink_end;
      }
      const WrappedLine ink{line.begin, ink_end};
      if (utf8::next_boundary(text, ink.begin) < ink.end) {
        EXPECT_LE(ui::x_of(text, ink, ink.end, mono()), width) << text.substr(line.begin);
      }
    }
  }

  CorvelApp app_ = testing::workspace_app();
  ui::HeadlessUi harness_{app_};
};

TEST_F(WrapLayout, BreaksAfterBlanksInsideLongWordsAndAtNewlines) {
  struct Case {
    const char* name;
    std::string text;
    int columns;
    std::vector<WrappedLine> lines;
  };
  const std::vector<Case> cases = {
      {"empty", "", 10, {{0, 0}}},
      {"fits", "short", 10, {{0, 5}}},
      {"exactly full, blank hangs", "alpha beta gamma", 10, {{0, 11}, {11, 16}}},
      {"long word by characters", "abcdefghijklmnopqrstuvwxy", 10, {{0, 10}, {10, 20}, {20, 25}}},
      {"word too long after a short one", "hi abcdefghijklmno", 10, {{0, 3}, {3, 13}, {13, 18}}},
      {"newlines kept, trailing one too", "ab\n\ncd\n", 10, {{0, 2}, {3, 3}, {4, 6}, {7, 7}}},
      {"blank runs hang", "ab      cd", 4, {{0, 8}, {8, 10}}},
      {"two-byte letters",
       "\u00e9\u00e9\u00e9\u00e9\u00e9 \u00e9\u00e9\u00e9",
       6,
       {{0, 11}, {11, 17}}},
      {"Greek", "\u03b1\u03b2\u03b3\u03b4\u03b5\u03b6\u03b7", 3, {{0, 6}, {6, 12}, {12, 14}}},
      {"no width: a character a line", "abc", 0, {{0, 1}, {1, 2}, {2, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float width = c.columns == 0 ? 0.0F : columns(c.columns);
    EXPECT_EQ(ui::wrap_lines(c.text, width, mono()), c.lines);
    expect_sound(c.text, width);
  }
}

// Characters the face lacks (CJK, emoji) take its fallback's width; tabs take four blanks'.
TEST_F(WrapLayout, FallbackAndWideCharactersStayWithinTheWidth) {
  const std::vector<std::string> texts = {
      "\u6570\u636e\u6570\u636e\u6570\u636e\u6570\u636e\u6570\u636e\u6570\u636e",
      "mixed \u6570\u636e and \U0001F600\U0001F600\U0001F600 emoji",
      "\ttab\tseparated\tcolumns\tof\twords",
      std::string(300, 'x') + " " + std::string(7, ' ') + "\n\n" + std::string(40, 'y'),
      "caf\u00e9 na\u00efve \u03a9\u03bc\u03ad\u03b3\u03b1 \u0395\u03bb\u03bb\u03ac\u03b4\u03b1",
  };
  for (const std::string& text : texts) {
    for (int count : {1, 3, 7, 12, 40}) expect_sound(text, columns(count));
  }
  // Wide enough for everything: the hard lines as they are.
  EXPECT_EQ(ui::wrap_lines("one\ntwo", 1.0e6F, mono()), (std::vector<WrappedLine>{{0, 3}, {4, 7}}));
}

// Typing, deleting, pasting and joining lines: the layout updated in place always equals the
// layout of the new text made afresh.
TEST_F(WrapLayout, EditedLayoutEqualsAFreshOne) {
  const std::vector<std::string> pieces = {
      "a", " ", "word ", "\n", "\n\n", "\u00e9", "\u6570", "long-unbroken-piece-of-text", "\t"};
  std::mt19937 random(20240611);
  const auto pick = [&](std::size_t below) {
    return std::uniform_int_distribution<std::size_t>(0, below - 1)(random);
  };
  // A character start at or before a byte offset.
  const auto start_at = [](const std::string& text, std::size_t pos) {
    return utf8::floor_boundary(text, pos);
  };
  for (int width : {4, 9, 23}) {
    std::string text = "Sleep onset was measured.\nSecond paragraph here.\n";
    std::vector<WrappedLine> lines = ui::wrap_lines(text, columns(width), mono());
    for (int step = 0; step < 400; ++step) {
      const std::size_t begin = start_at(text, pick(text.size() + 1));
      std::size_t end = begin;
      if (pick(3) == 0) end = start_at(text, std::min(text.size(), begin + pick(12)));
      std::string inserted;
      for (std::size_t n = pick(3); n > 0; --n) inserted += pieces[pick(pieces.size())];
      text.replace(begin, end - begin, inserted);
      ui::rewrap_edit(lines, text, begin, end - begin, inserted.size(), columns(width), mono());
      ASSERT_EQ(lines, ui::wrap_lines(text, columns(width), mono()))
          << "step " << step << " width " << width;
    }
  }
}

TEST_F(WrapLayout, PositionsAndColumnsRoundTrip) {
  const std::string text = "ab\u00e9\u6570d";
  const WrappedLine line{0, text.size()};
  for (std::size_t pos : {0UL, 1UL, 2UL, 4UL, 7UL, 8UL}) {
    const float x = ui::x_of(text, line, pos, mono());
    EXPECT_EQ(ui::offset_at_x(text, line, x + 0.1F, mono()), pos);
  }
  // Nearest boundary: past the middle of a character rounds up.
  const float a = ui::char_advance(mono(), U'a');
  EXPECT_EQ(ui::offset_at_x(text, line, a * 0.4F, mono()), 0U);
  EXPECT_EQ(ui::offset_at_x(text, line, a * 0.6F, mono()), 1U);
  EXPECT_EQ(ui::offset_at_x(text, line, -5.0F, mono()), 0U);
  EXPECT_EQ(ui::offset_at_x(text, line, 1.0e6F, mono()), text.size());
}

}  // namespace
}  // namespace corvel
