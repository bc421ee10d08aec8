/*
 * Finds every non-overlapping occurrence of a needle in UTF-8 text, either byte for byte or by
 * folded case, and splices a replacement into a run of matches. The exact path uses
 * string_view::find. The folded path folds the needle once into code points, then compares folded
 * text characters one at a time. Both paths apply the same optional whole-word test to a
 * candidate's two edges.
 */
#include "text/find.hpp"

#include <unicode/uchar.h>

#include "text/unicode.hpp"
#include "text/utf8.hpp"
#include "text/utf8_steps.hpp"

namespace corvel::text {
namespace {

// ASCII is folded inline, so scanning plain prose never calls ICU; 'Q' becomes 'q'.
char32_t fold(char32_t code_point) {
  if (code_point < 0x80) {
    return code_point >= 'A' && code_point <= 'Z' ? code_point + 0x20 : code_point;
  }
  return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(code_point), U_FOLD_CASE_DEFAULT));
}

bool is_word(char32_t code_point) {
  return code_point == U'_' || unicode::is_alphanumeric(code_point);
}

bool word_edge_before(std::string_view text, std::size_t pos) {
  return pos == 0 || !is_word(utf8::decode(text, utf8::previous_boundary(text, pos)).code_point);
}

bool word_edge_after(std::string_view text, std::size_t pos) {
  return pos >= text.size() || !is_word(utf8::decode(text, pos).code_point);
}

// Where a folded match of `needle` starting at `pos` ends, or npos.
std::size_t folded_match(std::string_view text, std::size_t pos,
                         const std::vector<char32_t>& needle) {
  for (const char32_t wanted : needle) {
    if (pos >= text.size()) return std::string_view::npos;
    const utf8::Decoded step = utf8::decode(text, pos);
    if (fold(step.code_point) != wanted) return std::string_view::npos;
    // Advances by each text character's encoded length, so a match's byte length can differ from
    // the needle's.
    pos += step.length;
  }
  return pos;
}

}  // namespace

std::vector<TextRange> find_all(std::string_view text, std::string_view needle,
                                FindOptions options) {
  std::vector<TextRange> matches;
  if (needle.empty()) return matches;
  const auto accept = [&](std::size_t begin, std::size_t end) {
    return !options.whole_word || (word_edge_before(text, begin) && word_edge_after(text, end));
  };
  if (options.match_case) {
    for (std::size_t at = text.find(needle); at != std::string_view::npos;) {
      const std::size_t end = at + needle.size();
      if (accept(at, end)) {
        matches.push_back({at, end});
        // An accepted match resumes the search at its end, which keeps matches from overlapping.
        at = text.find(needle, end);
      } else {
        // A rejected candidate advances by one character only, so an occurrence that starts inside
        // it is still tried.
        at = text.find(needle, utf8::next_boundary(text, at));
      }
    }
    return matches;
  }
  std::vector<char32_t> folded;
  for (std::size_t pos = 0; pos < needle.size();) {
    const utf8::Decoded step = utf8::decode(needle, pos);
    folded.push_back(fold(step.code_point));
    pos += step.length;
  }
  // An ASCII first letter lets most bytes be passed over without decoding.
  const char32_t first = folded.front();
  const bool ascii_first = first < 0x80;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    // A non-ASCII byte is never skipped here, because it may start a character that folds to the
    // ASCII first letter (U+212A KELVIN SIGN folds to 'k').
    if (ascii_first && byte < 0x80 && fold(byte) != first) {
      ++pos;
      continue;
    }
    const std::size_t end = folded_match(text, pos, folded);
    if (end != std::string_view::npos && accept(pos, end)) {
      matches.push_back({pos, end});
      pos = end;
    } else {
      pos = utf8::next_boundary(text, pos);
    }
  }
  return matches;
}

std::string replace_matches(std::string_view text, const std::vector<TextRange>& matches,
                            std::string_view replacement) {
  std::string out;
  // The output starts at the first match's start rather than at byte 0, and ends at the last
  // match's end, so text outside that span is not copied.
  std::size_t at = matches.front().begin;
  for (const TextRange& match : matches) {
    out.append(text.substr(at, match.begin - at));
    out.append(replacement);
    at = match.end;
  }
  return out;
}

}  // namespace corvel::text
