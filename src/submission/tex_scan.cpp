/*
 * Reads raw LaTeX bytes without running TeX: find_commands locates each \name and reads an
 * optional star, optional [options] and the first braced argument through braced_group.
 * option_list splits the options into lower-case pieces for exact comparison, and in_comment tells
 * a comment from printed text by comparing the raw text with its comment-blanked copy.
 */
#include "submission/tex_scan.hpp"

#include "text/utf8.hpp"

namespace corvel {
namespace {

bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::size_t skip_blanks(std::string_view text, std::size_t pos) {
  while (pos < text.size() &&
         (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r')) {
    ++pos;
  }
  return pos;
}

}  // namespace

// Counts brace depth from the opening brace and returns the inside once depth falls back to zero:
// "{a{b}c}" gives "a{b}c". A backslash skips the next byte, so \{ and \} are not counted.
std::optional<std::string_view> braced_group(std::string_view text, std::size_t open,
                                             std::size_t limit) {
  if (open >= text.size() || text[open] != '{') return std::nullopt;
  int depth = 0;
  const std::size_t stop = std::min(text.size(), open + limit);
  for (std::size_t i = open; i < stop; ++i) {
    if (text[i] == '\\') {
      ++i;
      continue;
    }
    if (text[i] == '{') ++depth;
    if (text[i] == '}' && --depth == 0) return text.substr(open + 1, i - open - 1);
  }
  return std::nullopt;
}

std::vector<TexCommand> find_commands(std::string_view text, std::string_view name) {
  std::vector<TexCommand> out;
  const std::string pattern = "\\" + std::string(name);
  for (std::size_t at = text.find(pattern); at != std::string_view::npos;
       at = text.find(pattern, at + 1)) {
    std::size_t pos = at + pattern.size();
    // A letter after the name means a longer command, so searching for "author" skips
    // "\authorrunning".
    if (pos < text.size() && is_letter(text[pos])) continue;
    // "\\author" is a line break followed by text, not the command.
    if (at > 0 && text[at - 1] == '\\') continue;
    TexCommand command;
    command.at = at;
    if (pos < text.size() && text[pos] == '*') ++pos;
    pos = skip_blanks(text, pos);
    if (pos < text.size() && text[pos] == '[') {
      const std::size_t close = text.find(']', pos);
      // Options longer than 2000 bytes are ignored and pos stays on "[", so braced_group fails too
      // and the command is kept with no argument.
      if (close != std::string_view::npos && close - pos < 2000) {
        command.options = std::string(text.substr(pos + 1, close - pos - 1));
        pos = skip_blanks(text, close + 1);
      }
    }
    if (const auto group = braced_group(text, pos)) {
      command.argument = std::string(*group);
      // Past the group and its two braces.
      pos += group->size() + 2;
    }
    command.end = pos;
    out.push_back(std::move(command));
  }
  return out;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::vector<std::string> option_list(std::string_view options) {
  std::vector<std::string> out;
  std::size_t from = 0;
  // The "<=" lets the piece after the last comma be read; empty pieces are dropped, so "a,,b,"
  // gives a and b.
  while (from <= options.size()) {
    const std::size_t comma = std::min(options.find(',', from), options.size());
    const std::string_view piece = utf8::trim(options.substr(from, comma - from));
    if (!piece.empty()) out.push_back(ascii_lower(piece));
    from = comma + 1;
  }
  return out;
}

bool in_comment(std::string_view tex, std::string_view blanked, std::size_t offset) {
  // With no comments to blank the two views share one buffer and nothing is in a comment;
  // otherwise a byte that differs between them was blanked.
  return blanked.data() != tex.data() && offset < blanked.size() && blanked[offset] != tex[offset];
}

}  // namespace corvel
