#include "latex/runaway.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "latex/tex_comments.hpp"
#include "text/utf8.hpp"

namespace corvel {
namespace {

// Enough of the text to tell its brace from others; TeX's way of showing tokens may part from
// the source further on.
constexpr std::size_t kCompared = 40;
constexpr std::size_t kShortest = 2;

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '@';
}

// Whether a "\par" token starts at `i`.
bool par_at(std::string_view text, std::size_t i) {
  return text.substr(i, 4) == "\\par" && (i + 4 >= text.size() || !is_letter(text[i + 4]));
}

// TeX shows what it read as tokens: a space after each control word, a line break as a space,
// a blank line as "\par". Both sides are compared without spaces and "\par"s.
std::string comparable(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size() && out.size() < kCompared; ++i) {
    if (is_space(text[i])) continue;
    if (par_at(text, i)) {
      i += 3;
      continue;
    }
    out += text[i];
  }
  return out;
}

bool source_starts_with(std::string_view tex, std::size_t pos, std::string_view wanted) {
  std::size_t matched = 0;
  for (std::size_t i = pos; i < tex.size() && matched < wanted.size(); ++i) {
    if (is_space(tex[i])) continue;
    if (par_at(tex, i)) {
      i += 3;
      continue;
    }
    if (tex[i] != wanted[matched]) return false;
    ++matched;
  }
  return matched == wanted.size();
}

// Whether `command` (and perhaps an optional argument in brackets) stands right before `pos`.
bool after_command(std::string_view tex, std::size_t pos, std::string_view command) {
  if (command.empty()) return false;
  while (pos > 0 && is_space(tex[pos - 1])) --pos;
  if (pos > 0 && tex[pos - 1] == ']') {
    const std::size_t open = tex.rfind('[', pos - 1);
    if (open == std::string_view::npos) return false;
    pos = open;
    while (pos > 0 && is_space(tex[pos - 1])) --pos;
  }
  return pos >= command.size() && tex.substr(pos - command.size(), command.size()) == command;
}

struct Brace {
  std::size_t open = 0;
  std::size_t close = std::string_view::npos;  // npos: never closed
};

// Every opening brace with its closing one, in source order; escaped braces do not count.
std::vector<Brace> braces_of(std::string_view tex) {
  std::vector<Brace> braces;
  std::vector<std::size_t> open;
  for (std::size_t i = 0; i < tex.size(); ++i) {
    if (tex[i] == '\\') {
      ++i;
    } else if (tex[i] == '{') {
      open.push_back(braces.size());
      braces.push_back({i});
    } else if (tex[i] == '}' && !open.empty()) {
      braces[open.back()].close = i;
      open.pop_back();
    }
  }
  return braces;
}

std::size_t start_of_line(std::string_view text, std::uint64_t line) {
  std::size_t pos = 0;
  for (std::uint64_t n = 1; n < line; ++n) {
    pos = text.find('\n', pos);
    if (pos == std::string_view::npos) return text.size();
    ++pos;
  }
  return pos;
}

}  // namespace

std::optional<std::uint64_t> runaway_argument_line(std::string_view main_tex,
                                                   const RunawayReport& report) {
  std::string blanked;
  const std::string_view tex = without_comments(main_tex, blanked);
  std::string_view shown = utf8::trim(report.text);
  if (shown.ends_with("\\ETC.")) shown.remove_suffix(5);
  const std::string wanted = comparable(shown);
  const bool by_text = wanted.size() >= kShortest && wanted.front() == '{';
  // TeX noticed on its stopped line (the blank line, for a paragraph): the brace came before.
  const std::size_t stop =
      report.stopped_line ? start_of_line(tex, *report.stopped_line) : tex.size();
  const std::string_view command = utf8::trim(report.command);

  std::optional<std::size_t> best;
  int best_score = 0;
  for (const Brace& brace : braces_of(tex)) {
    if (brace.open >= stop) break;
    const bool named = after_command(tex, brace.open, command);
    const bool shown_here = by_text && source_starts_with(tex, brace.open, wanted);
    if (!named && !shown_here) continue;
    const bool unclosed = brace.close == std::string_view::npos || brace.close >= stop;
    const int score = 4 * shown_here + 2 * unclosed + named;
    if (score < 3) continue;  // the command's name alone, on an argument that was closed
    // The latest candidate before the line TeX names, else the earliest (the outermost).
    if (score > best_score || (score == best_score && report.stopped_line)) {
      best = brace.open;
      best_score = score;
    }
  }
  if (!best) return std::nullopt;
  return 1 + static_cast<std::uint64_t>(
                 std::count(tex.begin(), tex.begin() + static_cast<std::ptrdiff_t>(*best), '\n'));
}

}  // namespace corvel
