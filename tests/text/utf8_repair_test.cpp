#include "text/utf8_repair.hpp"

#include <gtest/gtest.h>

namespace corvel::utf8 {
namespace {

TEST(Utf8Repair, ReplacesEachMaximalIllFormedSubsequence) {
  struct Case {
    std::string in;
    std::string out;
  };
  const std::string r = "\uFFFD";
  const std::vector<Case> cases = {
      {"plain ascii", "plain ascii"},
      {"秋风 é 😀", "秋风 é 😀"},
      {"a\xFF"
       "b",
       "a" + r + "b"},
      {"\xE2\x82", r},  // truncated three-byte sequence: one mark
      {"\xE2\x82x", r + "x"},
      {"\xC0\xAF", r + r},                  // overlong form
      {"\xED\xA0\x80", r + r + r},          // surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},  // past U+10FFFF
      {"\xF0\x9F\x98", r},                  // emoji cut short
      {"\x80\x80", r + r},                  // stray continuation bytes
      {"ok\xF0\x9F\x98\x80ok", "ok😀ok"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(repaired(c.in), c.out) << c.in;
    EXPECT_EQ(is_valid(c.in), c.in == c.out) << c.in;
    EXPECT_TRUE(is_valid(repaired(c.in)));
  }
}

}  // namespace
}  // namespace corvel::utf8
