#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "diff/hunks.hpp"

namespace corvel::diff {
namespace {

struct Side {
  std::string old_part;
  std::string new_part;
};

struct DiffCase {
  const char* name;
  std::string old_text;
  std::string new_text;
  // What each hunk replaces and brings, in order.
  std::vector<Side> hunks;
};

std::vector<Side> sides_of(const DiffCase& c, const std::vector<Hunk>& hunks) {
  std::vector<Side> sides;
  for (const Hunk& h : hunks) {
    sides.push_back({c.old_text.substr(h.old_begin, h.old_end - h.old_begin),
                     c.new_text.substr(h.new_begin, h.new_end - h.new_begin)});
  }
  return sides;
}

// The two texts every accepted set must give back exactly.
void expect_round_trip(const std::string& old_text, const std::string& new_text,
                       const std::vector<Hunk>& hunks) {
  EXPECT_EQ(apply_hunks(old_text, new_text, hunks, std::vector<bool>(hunks.size(), true)),
            new_text);
  EXPECT_EQ(apply_hunks(old_text, new_text, hunks, {}), old_text);
}

TEST(WordDiff, TableOfEdits) {
  const std::vector<DiffCase> cases = {
      {"insert", "The model converges.", "The model converges quickly.", {{"", " quickly"}}},
      {"delete", "We clearly show the bound.", "We show the bound.", {{"clearly ", ""}}},
      {"replace joined over a space", "the old cat sat", "a new cat sat", {{"the old", "a new"}}},
      {"two separate replacements",
       "Alpha beta gamma delta.",
       "Alpha BETA gamma DELTA.",
       {{"beta", "BETA"}, {"delta", "DELTA"}}},
      {"moved sentence",
       "Results hold. We test three models on two data sets. Limits remain.",
       "We test three models on two data sets. Results hold. Limits remain.",
       {{"Results hold. ", ""}, {"", "Results hold. "}}},
      {"change inside cite",
       "as shown \\cite{a,b} here",
       "as shown \\cite{a,c} here",
       {{"\\cite{a,b}", "\\cite{a,c}"}}},
      {"change inside an optional argument",
       "see \\cite[p.~3]{key}.",
       "see \\cite[p.~4]{key}.",
       {{"\\cite[p.~3]{key}", "\\cite[p.~4]{key}"}}},
      {"change inside inline math",
       "where $x^2 + y$ holds",
       "where $x^3 + y$ holds",
       {{"$x^2 + y$", "$x^3 + y$"}}},
      {"change inside display math",
       "so \\[ a = b \\] and",
       "so \\[ a = c \\] and",
       {{"\\[ a = b \\]", "\\[ a = c \\]"}}},
      {"change inside an equation environment",
       "\\begin{equation} E = mc^2 \\end{equation}",
       "\\begin{equation} E = mc^3 \\end{equation}",
       {{"\\begin{equation} E = mc^2 \\end{equation}",
         "\\begin{equation} E = mc^3 \\end{equation}"}}},
      {"non-ASCII word", "Die Größe wächst.", "Die Größe schrumpft.", {{"wächst", "schrumpft"}}},
      // "é" as e and a combining acute: the mark stays with its letter, the word is one token.
      {"NFD text", "le cafe\u0301 noir", "le cafe\u0301 blanc", {{"noir", "blanc"}}},
      {"NFD accent added", "le cafe noir", "le cafe\u0301 noir", {{"cafe", "cafe\u0301"}}},
      {"contraction is one word", "we don't know", "we can't know", {{"don't", "can't"}}},
      {"decimal number is one word",
       "a rate of 3.14 per",
       "a rate of 2.71 per",
       {{"3.14", "2.71"}}},
      {"identical texts", "Nothing changes here.", "Nothing changes here.", {}},
      {"old side empty", "", "All new text.", {{"", "All new text."}}},
      {"new side empty", "All old text.", "", {{"All old text.", ""}}},
      {"both empty", "", "", {}},
      {"line break change", "one\ntwo", "one\r\ntwo", {{"\n", "\r\n"}}},
      {"unclosed brace stays local", "a \\emph{b c", "a \\emph{b d", {{"c", "d"}}},
  };
  for (const DiffCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Hunk> hunks = word_diff(c.old_text, c.new_text);
    const std::vector<Side> sides = sides_of(c, hunks);
    ASSERT_EQ(sides.size(), c.hunks.size());
    for (std::size_t i = 0; i < sides.size(); ++i) {
      EXPECT_EQ(sides[i].old_part, c.hunks[i].old_part) << "hunk " << i;
      EXPECT_EQ(sides[i].new_part, c.hunks[i].new_part) << "hunk " << i;
    }
    expect_round_trip(c.old_text, c.new_text, hunks);
  }
}

TEST(WordDiff, AcceptingSomeHunksTakesExactlyThose) {
  const std::string old_text = "One two three four five.";
  const std::string new_text = "One TWO three FOUR five!";
  const std::vector<Hunk> hunks = word_diff(old_text, new_text);
  ASSERT_EQ(hunks.size(), 3U);
  EXPECT_EQ(apply_hunks(old_text, new_text, hunks, {true, false, true}),
            "One TWO three four five!");
  EXPECT_EQ(apply_hunks(old_text, new_text, hunks, {false, true}), "One two three FOUR five.");
}

TEST(WordDiff, CountsWordsNotSpaces) {
  const std::vector<Hunk> hunks = word_diff("a b c d", "a x y z d");
  ASSERT_EQ(hunks.size(), 1U);
  EXPECT_EQ(hunks[0].removed, 2U);
  EXPECT_EQ(hunks[0].added, 3U);
  EXPECT_EQ(words_changed(hunks[0]), 3U);
}

TEST(LineDiff, ChangedLinesAreHunks) {
  const std::string old_text = "\\section{A}\nText one.\nText two.\n\\end{document}";
  const std::string new_text = "\\section{A}\nText one!\nText two.\nAdded.\n\\end{document}";
  const std::vector<Hunk> hunks = line_diff(old_text, new_text);
  ASSERT_EQ(hunks.size(), 2U);
  EXPECT_EQ(old_text.substr(hunks[0].old_begin, hunks[0].old_end - hunks[0].old_begin),
            "Text one.\n");
  EXPECT_EQ(new_text.substr(hunks[1].new_begin, hunks[1].new_end - hunks[1].new_begin), "Added.\n");
  EXPECT_EQ(hunks[1].added, 1U);
  expect_round_trip(old_text, new_text, hunks);
  // A last line without a line break that gains one is a changed line.
  expect_round_trip("a\nb", "a\nb\n", line_diff("a\nb", "a\nb\n"));
}

// Random edits of a text made of words, punctuation, LaTeX and non-ASCII pieces: whatever
// subset of the hunks is accepted, the result is that mix of the two texts, and all or none
// gives exactly the new or the old text.
TEST(WordDiff, RandomEditsRoundTrip) {
  const std::vector<std::string> pieces = {
      "the", "model", " ",       " ",    ", ",    ".",        "\n",      "\\cite{a,b}",
      "$x$", "Größe", "e\u0301", "数据", "don't", "3.14",     "\\emph{", "}",
      "\t",  "$",     "\\",      "\r\n", "🇩🇪",    "👩\u200d🔬", "[key]",   "{"};
  std::mt19937 random(20261217);
  auto pick = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  for (int round = 0; round < 400; ++round) {
    std::vector<std::string> words;
    const std::size_t length = pick(40);
    for (std::size_t i = 0; i < length; ++i) words.push_back(pieces[pick(pieces.size())]);
    std::vector<std::string> edited = words;
    const std::size_t edits = pick(8);
    for (std::size_t e = 0; e < edits; ++e) {
      const std::size_t kind = pick(3);
      const std::size_t at = edited.empty() ? 0 : pick(edited.size());
      if (kind == 0 || edited.empty()) {
        edited.insert(edited.begin() + static_cast<std::ptrdiff_t>(at),
                      pieces[pick(pieces.size())]);
      } else if (kind == 1) {
        edited.erase(edited.begin() + static_cast<std::ptrdiff_t>(at));
      } else {
        edited[at] = pieces[pick(pieces.size())];
      }
    }
    std::string old_text;
    for (const std::string& w : words) old_text += w;
    std::string new_text;
    for (const std::string& w : edited) new_text += w;
    SCOPED_TRACE(testing::Message()
                 << "round " << round << "\nold: " << old_text << "\nnew: " << new_text);
    for (const bool by_line : {false, true}) {
      const std::vector<Hunk> hunks =
          by_line ? line_diff(old_text, new_text) : word_diff(old_text, new_text);
      expect_round_trip(old_text, new_text, hunks);
      // Hunks are in order, apart, and what lies between them is the same on both sides.
      std::size_t old_pos = 0;
      std::size_t new_pos = 0;
      for (const Hunk& h : hunks) {
        ASSERT_LE(old_pos, h.old_begin);
        ASSERT_LE(new_pos, h.new_begin);
        ASSERT_EQ(old_text.substr(old_pos, h.old_begin - old_pos),
                  new_text.substr(new_pos, h.new_begin - new_pos));
        ASSERT_TRUE(h.old_end > h.old_begin || h.new_end > h.new_begin);
        old_pos = h.old_end;
        new_pos = h.new_end;
      }
      ASSERT_EQ(old_text.substr(old_pos), new_text.substr(new_pos));
      // A random choice of hunks gives each hunk's side and nothing else.
      std::vector<bool> accepted;
      std::string expected;
      std::size_t pos = 0;
      for (const Hunk& h : hunks) {
        accepted.push_back(pick(2) == 1);
        expected += old_text.substr(pos, h.old_begin - pos);
        expected += accepted.back() ? new_text.substr(h.new_begin, h.new_end - h.new_begin)
                                    : old_text.substr(h.old_begin, h.old_end - h.old_begin);
        pos = h.old_end;
      }
      expected += old_text.substr(pos);
      EXPECT_EQ(apply_hunks(old_text, new_text, hunks, accepted), expected);
    }
  }
}

}  // namespace
}  // namespace corvel::diff
