/*
 * Checks that word_tokens splits text into byte ranges at word, punctuation, whitespace,
 * line-break, LaTeX command, math and grapheme-cluster boundaries, and that line_tokens keeps each
 * line's own break. Each case compares the substrings cut from the returned offsets, so a token
 * counts as right only if both its begin and end are right.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diff/tokens.hpp"

namespace corvel::diff {
namespace {

// Cuts each token's half-open [begin, end) range out of the text; e.g. begin 7, end 12 in "Hello,
// world." gives "world".
std::vector<std::string> pieces(std::string_view text) {
  std::vector<std::string> out;
  for (const Token& t : word_tokens(text)) out.emplace_back(text.substr(t.begin, t.end - t.begin));
  return out;
}

using Pieces = std::vector<std::string>;

TEST(WordTokens, SplitsAtWordBoundaries) {
  const struct {
    std::string text;
    Pieces expected;
  } cases[] = {
      {"Hello, world.", {"Hello", ",", " ", "world", "."}},
      {"we don't  know", {"we", " ", "don't", "  ", "know"}},
      {"1,000.5 items", {"1,000.5", " ", "items"}},
      {"snake_case e.g.", {"snake_case", " ", "e.g", "."}},
      {"a\r\nb\n", {"a", "\r\n", "b", "\n"}},
      {"see \\cite[p.~3]{a,b}.", {"see", " ", "\\cite[p.~3]{a,b}", "."}},
      {"\\section*{Intro} text", {"\\section*{Intro}", " ", "text"}},
      {"50\\% of $x_1$", {"50", "\\%", " ", "of", " ", "$x_1$"}},
      {"a $ b\n\nc $ d", {"a", " ", "$", " ", "b", "\n", "\n", "c", " ", "$", " ", "d"}},
      {"caf\u00e9 cafe\u0301", {"caf\u00e9", " ", "cafe\u0301"}},
      {"数据集", {"数", "据", "集"}},
      {"🇩🇪🇫🇷", {"🇩🇪", "🇫🇷"}},
      {"👩\u200d🔬!", {"👩\u200d🔬", "!"}},
      {"\\", {"\\"}},
  };
  for (const auto& c : cases) {
    // Every case runs inside this one test, so the trace names the input of whichever case failed.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(pieces(c.text), c.expected);
  }
}

TEST(LineTokens, KeepTheirBreaks) {
  const std::string text = "a\nb\r\n\nlast";
  std::vector<std::string> lines;
  for (const Token& t : line_tokens(text)) lines.push_back(text.substr(t.begin, t.end - t.begin));
  EXPECT_EQ(lines, (Pieces{"a\n", "b\r\n", "\n", "last"}));
  // An empty text gives no tokens at all, not one empty line.
  EXPECT_TRUE(line_tokens("").empty());
}

}  // namespace
}  // namespace corvel::diff
