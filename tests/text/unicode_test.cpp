#include "text/unicode.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/utf8.hpp"

namespace corvel {
namespace {

TEST(Unicode, FullLowerCaseMapping) {
  struct Case {
    std::string text;
    std::string lower;
  };
  const std::vector<Case> cases = {
      {"ABC xyz", "abc xyz"},
      {"İ", "i\u0307"},  // gains a combining dot: one character becomes two
      {"\u212A", "k"},   // Kelvin sign: three bytes become one
      {"ẞ", "ß"},
      {"ΣΊΣΥΦΟΣ", "σίσυφοσ"},    // character by character: no final-sigma context
      {"Ünï \xFF", "ünï \xFF"},  // a stray byte is kept
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(unicode::to_lower(c.text), c.lower) << c.text;
}

TEST(Unicode, PropertyClasses) {
  for (char32_t cp : {U' ', U'\t', U'\n', U'\r', U'\v', U'\f', U'\u0085', U'\u00a0', U'\u2003',
                      U'\u2028', U'\u3000'}) {
    EXPECT_TRUE(unicode::is_white_space(cp)) << static_cast<unsigned>(cp);
  }
  for (char32_t cp : {U'a', U'_', U'\u200b', U'\x1c'}) {
    EXPECT_FALSE(unicode::is_white_space(cp)) << static_cast<unsigned>(cp);
  }
  for (char32_t cp : {U'a', U'Z', U'é', U'数', U'Ⅻ'}) EXPECT_TRUE(unicode::is_alphabetic(cp));
  for (char32_t cp : {U'1', U'_', U'@', U'½'}) EXPECT_FALSE(unicode::is_alphabetic(cp));
  for (char32_t cp : {U'7', U'٣', U'Ⅻ', U'½', U'²'}) EXPECT_TRUE(unicode::is_numeric(cp));
  for (char32_t cp : {U'a', U'-', U'€'}) EXPECT_FALSE(unicode::is_numeric(cp));
}

TEST(Utf8, DecodeAndAppendRoundTrip) {
  const std::string text = "a\u00e9\u20ac\U0001D6FC";
  std::string rebuilt;
  for (std::size_t pos = 0; pos < text.size();) {
    const auto [cp, length] = utf8::decode(text, pos);
    utf8::append(rebuilt, cp);
    pos += length;
  }
  EXPECT_EQ(rebuilt, text);
  EXPECT_EQ(utf8::decode("\xE2\x82", 0).code_point, U'\uFFFD');  // truncated: one stray byte
  EXPECT_EQ(utf8::decode("\xE2\x82", 0).length, 1u);
}

TEST(Unicode, NfcAndCaseFolding) {
  EXPECT_EQ(unicode::to_nfc("Mo\u0308bius"), "M\u00f6bius");  // NFD in, composed out
  EXPECT_EQ(unicode::to_nfc("plain"), "plain");
  EXPECT_EQ(unicode::to_nfc("\xff\xfe"), "\xff\xfe");  // not UTF-8: left as it is
  EXPECT_EQ(unicode::fold_case("Stra\u00dfe"), unicode::fold_case("STRASSE"));
  EXPECT_EQ(unicode::fold_case("O\u0308L.TEX"), unicode::fold_case("\u00f6l.tex"));
  EXPECT_NE(unicode::fold_case("a.tex"), unicode::fold_case("b.tex"));
}

}  // namespace
}  // namespace corvel
