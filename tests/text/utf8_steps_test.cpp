#include "text/utf8_steps.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvel {
namespace {

// Every character start of each text, walked forwards and backwards, and where each byte
// offset floors to: the steps must agree with each other and never stop inside a character.
TEST(Utf8Steps, WalkCharacterStartsBothWays) {
  struct Case {
    std::string text;
    std::vector<std::size_t> starts;  // with text.size() last
  };
  const std::vector<Case> cases = {
      {"", {0}},
      {"ab", {0, 1, 2}},
      {"caf\u00e9!", {0, 1, 2, 3, 5, 6}},
      {"\u03a9\u03bc", {0, 2, 4}},
      {"a\u6570b", {0, 1, 4, 5}},
      {"\U0001F600x", {0, 4, 5}},
      // Malformed: a lead byte without its continuation, then a stray continuation byte.
      {"\xC3"
       "a\x80"
       "b",
       {0, 1, 2, 3, 4}},
      // Five continuation bytes after a lead that wants three: the extra ones stand alone.
      {"\xE2\x82\xAC\x80\x80z", {0, 3, 4, 5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    std::vector<std::size_t> forward = {0};
    for (std::size_t pos = 0; pos < c.text.size();) {
      pos = utf8::next_boundary(c.text, pos);
      forward.push_back(pos);
    }
    if (c.text.empty()) forward = {0};
    EXPECT_EQ(forward, c.starts);

    std::vector<std::size_t> backward = {c.text.size()};
    for (std::size_t pos = c.text.size(); pos > 0;) {
      pos = utf8::previous_boundary(c.text, pos);
      backward.insert(backward.begin(), pos);
    }
    EXPECT_EQ(backward, c.starts);

    for (std::size_t pos = 0; pos <= c.text.size() + 1; ++pos) {
      std::size_t expected = 0;
      for (std::size_t start : c.starts) {
        if (start <= pos) expected = start;
      }
      EXPECT_EQ(utf8::floor_boundary(c.text, pos), expected) << pos;
    }
  }
}

}  // namespace
}  // namespace corvel
