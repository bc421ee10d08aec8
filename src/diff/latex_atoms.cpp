#include "diff/latex_atoms.hpp"

#include <array>

#include "text/utf8.hpp"

namespace corvel::diff {
namespace {

// A paragraph break ends inline math and arguments that were never closed: the rest of the
// text is not swallowed by one stray brace or dollar.
constexpr std::string_view kParagraph = "\n\n";

constexpr std::array<std::string_view, 14> kMathEnvironments = {
    "equation",  "equation*", "align",     "align*",      "gather", "gather*", "multline",
    "multline*", "eqnarray",  "eqnarray*", "displaymath", "math",   "flalign", "flalign*"};

bool is_letter(char c) {
  return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}

// The end of a balanced group that opens at `pos` with `open`, escapes skipped; none when it is
// not closed before a paragraph break.
std::optional<std::size_t> group_end(std::string_view text, std::size_t pos, char open,
                                     char close) {
  int depth = 0;
  for (std::size_t i = pos; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\') {
      ++i;
      continue;
    }
    if (c == '\n' && text.substr(i, kParagraph.size()) == kParagraph) return std::nullopt;
    if (open == '[') {
      // Inside an optional argument only brackets outside braces count.
      if (c == '{') ++depth;
      if (c == '}') --depth;
      if (c == ']' && depth == 0) return i + 1;
      continue;
    }
    if (c == open) ++depth;
    if (c == close && --depth == 0) return i + 1;
  }
  return std::nullopt;
}

// The end of the first `closing` after `from`, escapes skipped, within the paragraph when
// `inline_only`.
std::optional<std::size_t> closing_end(std::string_view text, std::size_t from,
                                       std::string_view closing, bool inline_only) {
  for (std::size_t i = from; i < text.size(); ++i) {
    if (text.substr(i, closing.size()) == closing) return i + closing.size();
    if (text[i] == '\\' && closing[0] != '\\') {
      ++i;
      continue;
    }
    if (inline_only && text[i] == '\n' && text.substr(i, kParagraph.size()) == kParagraph) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<Atom> dollar_math(std::string_view text, std::size_t pos) {
  const bool display = text.substr(pos, 2) == "$$";
  const std::string_view delimiter = display ? "$$" : "$";
  const auto end = closing_end(text, pos + delimiter.size(), delimiter, true);
  if (!end || *end == pos + 2 * delimiter.size()) return std::nullopt;
  return Atom{*end, TokenKind::Math};
}

std::optional<Atom> environment_math(std::string_view text, std::size_t pos) {
  constexpr std::string_view begin = "\\begin{";
  if (text.substr(pos, begin.size()) != begin) return std::nullopt;
  const std::size_t name_start = pos + begin.size();
  const std::size_t name_end = text.find('}', name_start);
  if (name_end == std::string_view::npos) return std::nullopt;
  const std::string_view name = text.substr(name_start, name_end - name_start);
  for (std::string_view math : kMathEnvironments) {
    if (name != math) continue;
    const std::string closing = "\\end{" + std::string(name) + "}";
    const std::size_t found = text.find(closing, name_end + 1);
    if (found == std::string_view::npos) return std::nullopt;
    return Atom{found + closing.size(), TokenKind::Math};
  }
  return std::nullopt;
}

std::optional<Atom> command(std::string_view text, std::size_t pos) {
  std::size_t i = pos + 1;
  if (i >= text.size()) return std::nullopt;
  if (!is_letter(text[i])) {
    // A control symbol: "\%", "\\", "\{"; never half a character.
    return Atom{i + utf8::decode(text, i).length, TokenKind::Command};
  }
  while (i < text.size() && is_letter(text[i])) ++i;
  if (i < text.size() && text[i] == '*') ++i;
  // Its arguments follow directly: "\cite[p.~3]{key}", "\href{url}{text}".
  while (i < text.size() && (text[i] == '{' || text[i] == '[')) {
    const auto end = group_end(text, i, text[i], text[i] == '{' ? '}' : ']');
    if (!end) break;
    i = *end;
  }
  return Atom{i, TokenKind::Command};
}

}  // namespace

std::optional<Atom> latex_atom_at(std::string_view text, std::size_t pos) {
  if (text[pos] == '$') return dollar_math(text, pos);
  if (text[pos] != '\\') return std::nullopt;
  const std::string_view next = text.substr(pos, 2);
  if (next == "\\(" || next == "\\[") {
    const auto end = closing_end(text, pos + 2, next == "\\(" ? "\\)" : "\\]", false);
    if (end) return Atom{*end, TokenKind::Math};
  }
  if (auto math = environment_math(text, pos)) return math;
  return command(text, pos);
}

}  // namespace corvel::diff
