#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace corvel::diff {

enum class TokenKind {
  Word,     // letters and digits joined as Unicode word boundaries join them ("don't", "3.14")
  Space,    // a run of spaces and tabs
  Break,    // one line break (CR LF counts as one)
  Mark,     // punctuation, a symbol, a character of a script without spaces
  Command,  // a LaTeX command with its bracket and brace arguments: "\cite[p.~3]{a,b}"
  Math,     // inline or display math, delimiters included: "$x^2$", "\[ ... \]"
  Line,     // one line with its line break (line diffs)
};

struct Token {
  std::size_t begin = 0;
  std::size_t end = 0;
  TokenKind kind = TokenKind::Mark;

  bool operator==(const Token&) const = default;
};

// Whether a token counts as a word where changes are counted.
bool counts_as_word(TokenKind kind);

// Words, spaces and punctuation by the Unicode word-boundary rules (code point based, with
// combining marks kept on their base character), except that a LaTeX command with its
// arguments and a piece of math are one token each: a change inside \cite{a,b} replaces the
// whole command. The tokens cover the text without gaps, in order.
std::vector<Token> word_tokens(std::string_view text);

// One token per line, its line break included; a last line without one is a token too.
std::vector<Token> line_tokens(std::string_view text);

}  // namespace corvel::diff
