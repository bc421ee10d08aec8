/*
 * Checks `find_all` for case folding, whole-word matching and non-overlapping byte ranges,
 * including multi-byte letters. Also checks that `replace_matches` returns the text spanning from
 * the first match to the last. Finally, checks that `LineIndex::edit` after each text change gives
 * the same line starts as a fresh rebuild.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/find.hpp"
#include "text/line_index.hpp"

namespace corvel::text {
namespace {

struct FindCase {
  std::string text;
  std::string needle;
  FindOptions options;
  std::vector<TextRange> expected;
};

TEST(FindAll, CaseAndWholeWordOptions) {
  // The options read as {case sensitive, whole word}: {true, false} finds "sleep" and "asleep"
  // only. Offsets are in bytes, so "Ärger" spans 0 to 6 because "Ä" takes two bytes.
  const std::vector<FindCase> cases = {
      {"Sleep sleep SLEEP asleep", "sleep", {}, {{0, 5}, {6, 11}, {12, 17}, {19, 24}}},
      {"Sleep sleep SLEEP asleep", "sleep", {true, false}, {{6, 11}, {19, 24}}},
      {"Sleep sleep SLEEP asleep", "sleep", {false, true}, {{0, 5}, {6, 11}, {12, 17}}},
      // An underscore and digits are word characters; punctuation is not.
      {"rate rate_2 rate2 (rate)", "rate", {true, true}, {{0, 4}, {19, 23}}},
      // Non-ASCII letters fold too, and keep their byte offsets.
      {"Ärger ärger", "ÄRGER", {}, {{0, 6}, {7, 13}}},
      {"été Été", "été", {true, true}, {{0, 5}}},
      // Matches never overlap.
      {"aaaa", "aa", {}, {{0, 2}, {2, 4}}},
      {"anything", "", {}, {}},
  };
  for (const FindCase& test : cases) {
    SCOPED_TRACE(test.text + " / " + test.needle);
    EXPECT_EQ(find_all(test.text, test.needle, test.options), test.expected);
  }
}

TEST(FindAll, ReplaceMatchesGivesOneSpliceFromFirstToLast) {
  const std::string text = "x cat, Cat and cats.";
  const auto matches = find_all(text, "cat", {false, true});
  ASSERT_EQ(matches.size(), 2U);
  const std::string middle = replace_matches(text, matches, "dog");
  std::string after = text;
  // Matches are 2–5 and 7–10, and "cats" fails whole word. The span from 2 to 10 is "cat, Cat",
  // which `middle` replaces as a whole.
  after.replace(matches.front().begin, matches.back().end - matches.front().begin, middle);
  EXPECT_EQ(after, "x dog, dog and cats.");
}

TEST(LineIndex, FollowsEditsLikeARebuild) {
  std::string text = "one\ntwo\n\nfour";
  LineIndex index(text);
  EXPECT_EQ(index.count(), 4U);
  EXPECT_EQ(index.line_of(5), 1U);
  EXPECT_EQ(index.line(text, 3), "four");
  struct Edit {
    std::size_t pos;
    std::size_t removed;
    std::string inserted;
  };
  // The edits cover an insert holding a newline, a deletion across a newline, an insert at the
  // start and an empty no-op edit.
  const std::vector<Edit> edits = {{3, 0, "\nthree-ish"}, {0, 5, ""},    {2, 6, "a\nb\nc"},
                                   {0, 0, "\n"},          {4, 3, "xyz"}, {0, 0, ""}};
  for (const Edit& edit : edits) {
    text.replace(edit.pos, edit.removed, edit.inserted);
    index.edit(text, edit.pos, edit.removed, edit.inserted.size());
    const LineIndex fresh(text);
    ASSERT_EQ(index.count(), fresh.count()) << text;
    for (std::size_t i = 0; i < fresh.count(); ++i) EXPECT_EQ(index.start(i), fresh.start(i));
  }
  // A trailing newline opens a final empty line, which the index must report.
  text += "\n";
  index.edit(text, text.size() - 1, 0, 1);
  EXPECT_EQ(index.line(text, index.count() - 1), "");
}

}  // namespace
}  // namespace corvel::text
