/*
 * Finds whole phrases by filtering the sensitive-term matcher's hits to those with no letter or
 * digit right before or after them, decoding UTF-8 so non-ASCII letters count as word characters.
 * excerpt flattens a slice of text onto one line and shortens it by characters, not bytes.
 */
#include "submission/text_places.hpp"

#include <algorithm>

#include "text/unicode.hpp"
#include "text/utf8.hpp"
#include "text/utf8_steps.hpp"

namespace corvel {
namespace {

bool word_char_before(std::string_view text, std::size_t pos) {
  if (pos == 0) return false;
  // Steps back to the start of the previous UTF-8 character and checks whether it is a letter or
  // digit.
  const std::size_t start = utf8::previous_boundary(text, pos);
  return unicode::is_alphanumeric(utf8::decode(text, start).code_point);
}

bool word_char_at(std::string_view text, std::size_t pos) {
  return pos < text.size() && unicode::is_alphanumeric(utf8::decode(text, pos).code_point);
}

}  // namespace

std::vector<TermMatch> find_phrases(std::string_view text, std::span<const std::string> phrases) {
  std::vector<TermMatch> found = find_sensitive_terms(text, phrases);
  std::erase_if(found, [&](const TermMatch& match) {
    // Drops matches inside longer words: "grant" in "grantee" ends before an "e" and is removed.
    return word_char_before(text, match.begin) || word_char_at(text, match.end);
  });
  return found;
}

std::string excerpt(std::string_view text, std::size_t begin, std::size_t end, std::size_t limit) {
  // Out-of-range bounds are clamped, so callers may pass match.end + 24 past the end of the text.
  end = std::min(end, text.size());
  begin = std::min(begin, end);
  std::string_view part = text.substr(begin, end - begin);
  std::string out;
  for (const char c : part) out += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
  // The limit counts UTF-8 characters; a longer excerpt keeps `limit` of them and gains "...".
  if (utf8::char_count(out) > limit) {
    out = std::string(utf8::first_chars(out, limit));
    out += "...";
  }
  return out;
}

}  // namespace corvel
