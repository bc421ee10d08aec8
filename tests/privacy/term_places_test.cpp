#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "privacy/sensitive_masking.hpp"

namespace corvel {
namespace {

// Where a term is found is where the masking would replace it: the same reading of the text.
TEST(SensitiveTermPlaces, FollowTheMaskingsReadingRule) {
  const std::vector<std::string> terms = {"Ilse Brandt", "Jürgen", "  "};
  const struct {
    std::string text;
    std::vector<TermMatch> found;
  } cases[] = {
      {"by Ilse Brandt.", {{0, 3, 14}}},
      {"by ILSE~brandt", {{0, 3, 14}}},
      {"by Ilse\n   Brandt", {{0, 3, 17}}},
      {"by Ilse\\,Brandt", {{0, 3, 15}}},
      // "Ju" and a combining diaeresis reads as "Jü".
      {"to Ju\xCC\x88rgen and J\xC3\xBCrgen", {{1, 3, 11}, {1, 16, 23}}},
      {"Brandt alone, Ilse alone", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(find_sensitive_terms(c.text, terms), c.found) << c.text;
  }
  // Every match is exactly what the masking replaces.
  CorvelDocument document;
  document.sensitive_terms = terms;
  Masker masker(masking_terms(document));
  EXPECT_EQ(masker.mask("by ILSE~brandt"), "by [PERSON_1]");
}

}  // namespace
}  // namespace corvel
