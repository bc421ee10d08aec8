#include "text/utf8_lossy.hpp"

#include <gtest/gtest.h>

namespace corvel::utf8 {
namespace {

TEST(Utf8ToValid, ReplacesEachMaximalInvalidSubsequenceOnce) {
  const std::string r = "\xEF\xBF\xBD";
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain ascii", "plain ascii"},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
      {"a\xFF"
       "b",
       "a" + r + "b"},
      {"\xC3(", r + "("},  // lead byte without its continuation
      {"\xE2\x82", r},     // truncated at the end: one replacement
      {"\xF0\x9F\x98", r},
      {"\xC0\xAF", r + r},                  // overlong form
      {"\xED\xA0\x80", r + r + r},          // surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
      {"\x80\x80", r + r},                  // stray continuations
      {std::string("nul\0kept", 8), std::string("nul\0kept", 8)},
  };
  for (const auto& c : cases) EXPECT_EQ(to_valid(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace corvel::utf8
