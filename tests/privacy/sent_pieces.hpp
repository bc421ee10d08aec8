#pragma once

#include <regex>
#include <string>
#include <vector>

namespace corvel::testing {

// A sent text split at the placeholders and the compression marker: what a reader could still
// read in the clear.
inline std::vector<std::string> plain_pieces(const std::string& sent) {
  static const std::regex kInserted(
      R"(\[(ORGANIZATION|DATASET|PERSON|SENSITIVE|EMAIL|IDENTIFIER|PHONE)_[0-9]+(\.[0-9]+)?\]| \[middle removed by Corvel compression\] )");
  std::vector<std::string> pieces;
  std::sregex_token_iterator it(sent.begin(), sent.end(), kInserted, -1);
  for (; it != std::sregex_token_iterator(); ++it) pieces.push_back(*it);
  return pieces;
}

}  // namespace corvel::testing
