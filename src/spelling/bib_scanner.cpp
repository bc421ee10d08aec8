/*
 * Finds the values of "title" fields in bibliography text and passes each value's byte range to
 * latex_words_in, so only titles are spell-checked, with offsets into the whole text.
 * bib_title_words jumps from one 't' or 'T' to the next and keeps it only where is_title_at sees a
 * standalone "title" in any case. It then needs optional blanks, '=', more blanks and an opening
 * brace or quote before value_at measures the value.
 */
#include "spelling/latex_prose.hpp"
#include "spelling/scanners.hpp"

namespace corvel::spelling {
namespace {

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool is_title_at(std::string_view text, std::size_t pos) {
  constexpr std::string_view kTitle = "title";
  if (pos + kTitle.size() > text.size()) return false;
  for (std::size_t i = 0; i < kTitle.size(); ++i) {
    // Or-ing 0x20 lowers ASCII capitals, so "Title" and "TITLE" match the all-lower-case kTitle.
    if ((text[pos + i] | 0x20) != kTitle[i]) return false;
  }
  // The word must stand alone: "booktitle" and "titles" fail because a name character touches it.
  return (pos == 0 || !is_name_char(text[pos - 1])) &&
         (pos + kTitle.size() == text.size() || !is_name_char(text[pos + kTitle.size()]));
}

// The bytes of the value that starts at `pos` ("{...}" or "\"...\""), without its delimiters.
std::pair<std::size_t, std::size_t> value_at(std::string_view text, std::size_t pos) {
  if (text[pos] == '{') {
    // Depth starts at the opening brace itself, so "{A {B} C}" at 0 goes 1, 2, 1, 0 and returns
    // {1, 8}.
    int depth = 0;
    for (std::size_t i = pos; i < text.size(); ++i) {
      if (text[i] == '\\') {
        ++i;
      } else if (text[i] == '{') {
        ++depth;
      } else if (text[i] == '}' && --depth == 0) {
        return {pos + 1, i};
      }
    }
    // An unclosed value runs to the end of the text.
    return {pos + 1, text.size()};
  }
  int depth = 0;
  for (std::size_t i = pos + 1; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '{') {
      ++depth;
    } else if (text[i] == '}') {
      --depth;
    } else if (text[i] == '"' && depth <= 0) {
      return {pos + 1, i};
    }
  }
  return {pos + 1, text.size()};
}

}  // namespace

std::vector<WordSpan> bib_title_words(std::string_view text) {
  std::vector<WordSpan> words;
  std::size_t pos = 0;
  while ((pos = text.find_first_of("tT", pos)) != std::string_view::npos) {
    if (!is_title_at(text, pos)) {
      ++pos;
      continue;
    }
    std::size_t at = pos + 5;
    while (at < text.size() && is_space(text[at])) ++at;
    if (at >= text.size() || text[at] != '=') {
      // Resume past what was read, so a failed match is not examined again.
      pos = at;
      continue;
    }
    ++at;
    while (at < text.size() && is_space(text[at])) ++at;
    if (at >= text.size() || (text[at] != '{' && text[at] != '"')) {
      pos = at;
      continue;
    }
    const auto [begin, end] = value_at(text, at);
    latex_words_in(text, begin, end, words);
    // Resuming past the value means a "title" written inside a title is not read as another field.
    pos = end;
  }
  return words;
}

}  // namespace corvel::spelling
