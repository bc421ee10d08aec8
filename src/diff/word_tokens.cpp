/*
 * Splits a text into word tokens in one pass. At each position, next_token first tries a LaTeX
 * atom at a backslash or dollar sign, then line breaks, regional-indicator pairs, words joined by
 * word_end's rules and runs of space, and otherwise takes a single mark cluster. Each token starts
 * where the one before it ended, so the tokens cover the text without gaps. Cursor only views the
 * text, decoding UTF-8 at byte offsets and classing each character by its Unicode word-break
 * property.
 */
#include <optional>

#include "diff/latex_atoms.hpp"
#include "diff/tokens.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"
#include "text/word_break.hpp"

namespace corvel::diff {
namespace {

using unicode::WordBreak;

// Walks a text character by character, each with its word-break class.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  bool at_end(std::size_t pos) const { return pos >= text_.size(); }
  WordBreak class_at(std::size_t pos) const {
    return unicode::word_break(utf8::decode(text_, pos).code_point);
  }
  char32_t code_point_at(std::size_t pos) const { return utf8::decode(text_, pos).code_point; }
  std::size_t next(std::size_t pos) const { return pos + utf8::decode(text_, pos).length; }
  // Past the combining marks, format characters and joiners that belong to the character
  // before `pos`.
  std::size_t skip_extend(std::size_t pos) const {
    while (!at_end(pos)) {
      const WordBreak c = class_at(pos);
      if (c != WordBreak::Extend && c != WordBreak::ZWJ) break;
      pos = next(pos);
    }
    return pos;
  }
  // One character with what belongs to it; after a joiner the next symbol joins too (emoji
  // sequences stay whole).
  std::size_t cluster_end(std::size_t pos) const {
    pos = next(pos);
    while (!at_end(pos)) {
      const WordBreak c = class_at(pos);
      if (c == WordBreak::Extend) {
        pos = next(pos);
      } else if (c == WordBreak::ZWJ) {
        pos = next(pos);
        // After a joiner only a non-space character of class Other joins, so an emoji ZWJ sequence
        // stays one mark while a letter after a joiner starts a new token.
        if (!at_end(pos) && class_at(pos) == WordBreak::Other && !is_space(pos)) pos = next(pos);
      } else {
        break;
      }
    }
    return pos;
  }
  // A tab has class Other and is white space, so it counts; line breaks have their own classes and
  // never count as space.
  bool is_space(std::size_t pos) const {
    const WordBreak c = class_at(pos);
    if (c == WordBreak::WSegSpace) return true;
    if (c != WordBreak::Other) return false;
    return unicode::is_white_space(code_point_at(pos));
  }

 private:
  std::string_view text_;
};

bool is_word_class(WordBreak c) {
  return c == WordBreak::Letter || c == WordBreak::Numeric || c == WordBreak::Katakana ||
         c == WordBreak::ExtendNumLet;
}

// Whether no boundary falls between a word character of class `left` and one of class `right`.
bool joins(WordBreak left, WordBreak right) {
  // Katakana joins only Katakana and ExtendNumLet, so "カタ1" breaks before the digit, while
  // letters, digits and connectors join freely.
  if (left == WordBreak::Katakana || right == WordBreak::Katakana) {
    return (left == WordBreak::Katakana || left == WordBreak::ExtendNumLet) &&
           (right == WordBreak::Katakana || right == WordBreak::ExtendNumLet);
  }
  return true;  // letters, digits and connectors join each other
}

bool is_mid_letter(WordBreak c) {
  return c == WordBreak::MidLetter || c == WordBreak::MidNumLet || c == WordBreak::SingleQuote;
}

bool is_mid_num(WordBreak c) {
  return c == WordBreak::MidNum || c == WordBreak::MidNumLet || c == WordBreak::SingleQuote;
}

// Always takes the first character, with its combining marks, before looking further.
std::size_t word_end(const Cursor& cursor, std::size_t pos) {
  WordBreak last = cursor.class_at(pos);
  pos = cursor.skip_extend(cursor.next(pos));
  while (!cursor.at_end(pos)) {
    const WordBreak c = cursor.class_at(pos);
    if (is_word_class(c) && joins(last, c)) {
      last = c;
      pos = cursor.skip_extend(cursor.next(pos));
      continue;
    }
    // "don't", "e.g", "3.14", "1,000": a middle character between two of a kind.
    const bool letter_mid = last == WordBreak::Letter && is_mid_letter(c);
    const bool number_mid = last == WordBreak::Numeric && is_mid_num(c);
    if (!letter_mid && !number_mid) break;
    const std::size_t after = cursor.skip_extend(cursor.next(pos));
    if (cursor.at_end(after) || cursor.class_at(after) != last) break;
    // Takes the middle character and the character after it in one step.
    pos = cursor.skip_extend(cursor.next(after));
  }
  return pos;
}

Token next_token(std::string_view text, const Cursor& cursor, std::size_t pos) {
  // When no atom starts here, a backslash or dollar sign falls through and becomes a one-character
  // mark.
  if (text[pos] == '\\' || text[pos] == '$') {
    if (const std::optional<Atom> atom = latex_atom_at(text, pos)) {
      return {pos, atom->end, atom->kind};
    }
  }
  const WordBreak c = cursor.class_at(pos);
  switch (c) {
    case WordBreak::CR: {
      const std::size_t end = pos + 1;
      // CR LF becomes one Break; a lone CR is a Break on its own.
      return {pos, end < text.size() && text[end] == '\n' ? end + 1 : end, TokenKind::Break};
    }
    case WordBreak::LF:
    case WordBreak::Newline:
      return {pos, cursor.next(pos), TokenKind::Break};
    case WordBreak::RegionalIndicator: {
      // Flags are pairs.
      std::size_t end = cursor.skip_extend(cursor.next(pos));
      // At most two indicators join, so a third one starts a new flag token.
      if (!cursor.at_end(end) && cursor.class_at(end) == WordBreak::RegionalIndicator) {
        end = cursor.skip_extend(cursor.next(end));
      }
      return {pos, end, TokenKind::Mark};
    }
    default:
      break;
  }
  if (is_word_class(c)) return {pos, word_end(cursor, pos), TokenKind::Word};
  if (cursor.is_space(pos)) {
    std::size_t end = pos;
    while (!cursor.at_end(end) && cursor.is_space(end)) end = cursor.skip_extend(cursor.next(end));
    return {pos, end, TokenKind::Space};
  }
  return {pos, cursor.cluster_end(pos), TokenKind::Mark};
}

}  // namespace

bool counts_as_word(TokenKind kind) {
  // Space, Break and Mark never count; Line is counted separately in hunks.cpp for line diffs.
  return kind == TokenKind::Word || kind == TokenKind::Command || kind == TokenKind::Math;
}

std::vector<Token> word_tokens(std::string_view text) {
  std::vector<Token> tokens;
  const Cursor cursor(text);
  std::size_t pos = 0;
  while (pos < text.size()) {
    const Token token = next_token(text, cursor, pos);
    tokens.push_back(token);
    pos = token.end;
  }
  return tokens;
}

}  // namespace corvel::diff
