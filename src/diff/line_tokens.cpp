/*
 * Splits a text into one Line token per line ending in "\n", plus a last line without one; empty
 * text gives no tokens.
 */
#include "diff/tokens.hpp"

namespace corvel::diff {

std::vector<Token> line_tokens(std::string_view text) {
  std::vector<Token> tokens;
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t newline = text.find('\n', begin);
    const std::size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
    tokens.push_back({begin, end, TokenKind::Line});
    begin = end;
  }
  return tokens;
}

}  // namespace corvel::diff
