#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "text/splice.hpp"

namespace corvel::text {
namespace {

// `before` with the splice's removed run replaced by `after`'s inserted run.
std::string applied(const std::string& before, const std::string& after, Splice splice) {
  return before.substr(0, splice.pos) + after.substr(splice.pos, splice.inserted) +
         before.substr(splice.pos + splice.removed);
}

bool starts_line(const std::string& text, std::size_t pos) {
  return pos == 0 || text[pos - 1] == '\n';
}

bool ends_line(const std::string& text, std::size_t begin, std::size_t end) {
  return end == begin || end == text.size() || text[end - 1] == '\n';
}

// What every splice must be: it turns `before` into `after`, takes the longest common start
// and then the longest common end, and widened to lines it still does.
void expect_sound(const std::string& before, const std::string& after, const std::string& name) {
  const Splice splice = splice_between(before, after);
  ASSERT_LE(splice.pos + splice.removed, before.size()) << name;
  ASSERT_LE(splice.pos + splice.inserted, after.size()) << name;
  EXPECT_EQ(applied(before, after, splice), after) << name;
  if (splice.removed > 0 && splice.inserted > 0) {
    EXPECT_NE(before[splice.pos], after[splice.pos]) << name;
    EXPECT_NE(before[splice.pos + splice.removed - 1], after[splice.pos + splice.inserted - 1])
        << name;
  }
  const Splice lines = whole_lines(before, after, splice);
  EXPECT_EQ(applied(before, after, lines), after) << name;
  EXPECT_LE(lines.pos, splice.pos) << name;
  EXPECT_TRUE(starts_line(before, lines.pos)) << name;
  EXPECT_TRUE(ends_line(before, lines.pos, lines.pos + lines.removed)) << name;
  EXPECT_TRUE(ends_line(after, lines.pos, lines.pos + lines.inserted)) << name;
}

TEST(SpliceBetween, FindsTheOneReplacedRun) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
    Splice splice;
    Splice lines;
  };
  const std::vector<Case> cases = {
      {"same", "ab\ncd", "ab\ncd", {5, 0, 0}, {3, 2, 2}},
      {"both empty", "", "", {0, 0, 0}, {0, 0, 0}},
      {"typed into a line", "ab\ncd\nef\n", "ab\ncXd\nef\n", {4, 0, 1}, {3, 3, 4}},
      {"typed at a line start", "ab\ncd\n", "ab\nXcd\n", {3, 0, 1}, {3, 3, 4}},
      {"line feed typed", "ab\ncd\n", "ab\nc\nd\n", {4, 0, 1}, {3, 3, 4}},
      {"line feed deleted", "ab\ncd\nef", "ab\ncdef", {5, 1, 0}, {3, 5, 4}},
      {"a whole line inserted", "ab\ncd\n", "ab\nxy\ncd\n", {3, 0, 3}, {3, 0, 3}},
      {"appended without a line feed", "ab\ncd", "ab\ncde", {5, 0, 1}, {3, 2, 3}},
      {"replaced in the first line", "abc\nd", "aXc\nd", {1, 1, 1}, {0, 4, 4}},
      {"everything replaced", "abc", "xyz", {0, 3, 3}, {0, 3, 3}},
      // Repeats are ambiguous: the common start is taken first.
      {"a repeat grows", "aaa", "aaaa", {3, 0, 1}, {0, 3, 4}},
      {"a repeat shrinks", "a\na\na\n", "a\na\n", {4, 2, 0}, {4, 2, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(splice_between(c.before, c.after), c.splice) << c.name;
    EXPECT_EQ(whole_lines(c.before, c.after, c.splice), c.lines) << c.name;
    expect_sound(c.before, c.after, c.name);
  }
}

// The comparison runs in blocks: edits at, beside and across block edges of a large text, and
// texts that share all but their first or last byte.
TEST(SpliceBetween, LargeTextsEditedAnywhere) {
  std::string before;
  for (int line = 0; before.size() < 20'000; ++line) {
    before += "line " + std::to_string(line) + " of the study diary\n";
  }
  std::uint32_t seed = 17;
  const auto next = [&seed] {
    seed = seed * 1'103'515'245u + 12'345u;
    return seed >> 8;
  };
  std::vector<std::size_t> places = {
      0, 1, 15, 16, 17, 255, 256, 4095, 4096, 4097, 8192, before.size() - 1, before.size()};
  for (int i = 0; i < 40; ++i) places.push_back(next() % (before.size() + 1));
  for (const std::size_t at : places) {
    for (const std::size_t removed : {std::size_t{0}, std::size_t{1}, std::size_t{300}}) {
      for (const std::string inserted : {"", "x", "\n", "new\nlines\n"}) {
        std::string after = before;
        after.replace(at, std::min(removed, before.size() - at), inserted);
        expect_sound(before, after,
                     std::to_string(at) + "+" + std::to_string(removed) + " " + inserted);
      }
    }
  }
}

}  // namespace
}  // namespace corvel::text
