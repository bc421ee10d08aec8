#include "text/hex.hpp"

#include <gtest/gtest.h>

#include <string>

namespace corvel::text {
namespace {

TEST(LeadingHex, ReadsDigitsUpToTheLastCodePoint) {
  const struct {
    std::string text;
    char32_t value;
    std::size_t digits;
  } cases[] = {
      {"7761)", 0x7761, 4},    {"1F600", 0x1F600, 5},  {"aBc}", 0xABC, 3},
      {"10FFFF", 0x10FFFF, 6}, {"110000", 0x11000, 5},  // one digit more is past Unicode
      {"0000E9", 0xE9, 6},     {"g1", 0, 0},           {"", 0, 0},
  };
  for (const auto& c : cases) {
    const LeadingHex hex = leading_hex(c.text);
    EXPECT_EQ(hex.value, c.value) << c.text;
    EXPECT_EQ(hex.digits, c.digits) << c.text;
  }
}

}  // namespace
}  // namespace corvel::text
