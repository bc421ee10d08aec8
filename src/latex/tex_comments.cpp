/*
 * Handles TeX comments in two ways. without_comments overwrites each unescaped '%' and the rest of
 * its line with spaces, so offsets stay the same, and returns the input view itself when the text
 * has no '%'. strip_comments runs a Stripper over the text one line at a time, copying bytes until
 * an unescaped '%'. It drops the comment but keeps the '%', and it copies control sequences that
 * take verbatim arguments, and verbatim environments, whole so that a '%' inside them survives.
 * Only one piece of state carries across lines: verbatim_end_, the closing tag of a verbatim
 * environment that is still open.
 */
#include "latex/tex_comments.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

namespace corvel {
namespace {

// An odd run of backslashes before a percent sign escapes it.
bool escaped(std::string_view text, std::size_t at) {
  // Counts backslashes backwards from `at`, stopping at the start of the text. In "\%" one
  // backslash escapes the percent sign; in "\\%" the two backslashes form a line break and the '%'
  // starts a comment.
  std::size_t backslashes = 0;
  while (backslashes < at && text[at - 1 - backslashes] == '\\') ++backslashes;
  return backslashes % 2 != 0;
}

bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Environments whose body TeX reads as it stands, where '%' is an ordinary character.
constexpr std::array<std::string_view, 6> kVerbatimEnvironments = {
    "verbatim", "verbatim*", "Verbatim", "lstlisting", "minted", "alltt"};

// The environment a "\begin{" at `at` opens, when it is a verbatim one.
std::string_view verbatim_environment(std::string_view line, std::size_t at) {
  constexpr std::string_view kBegin = "\\begin{";
  // An empty view means "not verbatim". It comes back when there is no exact "\begin{" at `at`,
  // when the closing brace is not on this line, or when the name is not in the list.
  if (line.substr(at, kBegin.size()) != kBegin) return {};
  const std::size_t close = line.find('}', at + kBegin.size());
  if (close == std::string_view::npos) return {};
  const std::string_view name = line.substr(at + kBegin.size(), close - at - kBegin.size());
  for (std::string_view known : kVerbatimEnvironments) {
    // Returns the array's own entry rather than a view into `line`, so the result stays valid
    // after the line text is gone.
    if (name == known) return known;
  }
  return {};
}

class Stripper {
 public:
  // Stripping only drops or keeps bytes that are already in the input, so the output never exceeds
  // this reservation.
  explicit Stripper(std::string_view tex) : tex_(tex) { out_.reserve(tex.size()); }

  // Rvalue-qualified because out_ is moved away, so each Stripper runs once, as the temporary in
  // strip_comments does.
  std::string run() && {
    std::size_t start = 0;
    while (start < tex_.size()) {
      const std::size_t newline = tex_.find('\n', start);
      // Each piece passed to line() keeps its '\n'; only the final piece can lack one.
      const std::size_t end = newline == std::string_view::npos ? tex_.size() : newline + 1;
      line(tex_.substr(start, end - start));
      start = end;
    }
    return std::move(out_);
  }

 private:
  void line(std::string_view text) {
    std::size_t at = 0;
    // A verbatim environment was opened on an earlier line. Whole lines are copied unchanged until
    // one holds the end tag, and normal scanning resumes just after that tag.
    if (!verbatim_end_.empty()) {
      const std::size_t close = text.find(verbatim_end_);
      if (close == std::string_view::npos) {
        out_ += text;
        return;
      }
      at = close + verbatim_end_.size();
      out_ += text.substr(0, at);
      verbatim_end_.clear();
    }
    while (at < text.size()) {
      const char c = text[at];
      if (c == '%' && !escaped(text, at)) {
        comment(text);
        return;
      }
      if (c == '\\') {
        // This is checked before control_sequence, so \begin{verbatim} is not copied as an
        // ordinary command and its body keeps every '%'.
        if (const std::string_view environment = verbatim_environment(text, at);
            !environment.empty()) {
          // The rest of the opening line is kept too: options and arguments of the listing.
          verbatim_end_ = std::string("\\end{") + std::string(environment) + "}";
          // The end tag can sit on the opening line. For example,
          // "\begin{verbatim}a%b\end{verbatim} % x" is copied through the tag, then " %" and the
          // line feed are kept and " x" is dropped.
          const std::size_t close = text.find(verbatim_end_, at);
          if (close == std::string_view::npos) {
            out_ += text.substr(at);
            return;
          }
          out_ += text.substr(at, close + verbatim_end_.size() - at);
          at = close + verbatim_end_.size();
          verbatim_end_.clear();
          continue;
        }
        at = control_sequence(text, at);
        continue;
      }
      out_ += c;
      ++at;
    }
  }

  // Copies the control sequence at `at` (with a verbatim argument where it takes one) and
  // returns where reading goes on.
  std::size_t control_sequence(std::string_view text, std::size_t at) {
    // Reads a control word made of letters. When no letter follows the backslash, it takes a
    // single-character control symbol instead, so "\%" and "\\" are copied together and never open
    // a comment.
    std::size_t end = at + 1;
    while (end < text.size() && is_letter(text[end])) ++end;
    if (end == at + 1 && end < text.size() && text[end] != '\n') ++end;  // a control symbol
    const std::string_view name = text.substr(at + 1, end - at - 1);
    std::size_t stop = end;
    // The delimiter of \verb is whatever character follows the optional star. Everything up to its
    // next occurrence on the line is copied, so "\verb|50%|" keeps its '%'. If the delimiter never
    // recurs, only the name and star are copied.
    if (name == "verb") {
      if (stop < text.size() && text[stop] == '*') ++stop;
      if (stop < text.size() && text[stop] != '\n') {
        const std::size_t close = text.find(text[stop], stop + 1);
        if (close != std::string_view::npos) stop = close + 1;
      }
    } else if ((name == "url" || name == "href") && stop < text.size() && text[stop] == '{') {
      // The braced target runs to the first '}' on the line and is copied whole, '%' escapes
      // included.
      const std::size_t close = text.find('}', stop);
      if (close != std::string_view::npos) stop = close + 1;
    }
    out_ += text.substr(at, stop - at);
    return stop;
  }

  void comment(std::string_view text) {
    // Looks only at the output since the last line feed, which is this line's output so far. If
    // that is nothing but spaces and tabs, the line is erased, and its line feed is never
    // appended.
    const bool only_comment = std::all_of(out_.begin() + static_cast<std::ptrdiff_t>(line_start()),
                                          out_.end(), [](char c) { return c == ' ' || c == '\t'; });
    if (only_comment) {
      // Nothing on the line but the comment: TeX reads the file as if the line were not there.
      out_.resize(line_start());
      return;
    }
    // The '%' stays so that TeX still joins this line to the next. The line feed is restored only
    // when the input line had one.
    out_ += '%';
    if (text.ends_with('\n')) out_ += '\n';
  }

  std::size_t line_start() const {
    const std::size_t newline = out_.rfind('\n');
    return newline == std::string::npos ? 0 : newline + 1;
  }

  std::string_view tex_;
  std::string out_;
  std::string verbatim_end_;
};

}  // namespace

std::string_view without_comments(std::string_view tex, std::string& blanked) {
  // Fast path: with no '%' anywhere, the caller's view is returned and `blanked` is left
  // untouched.
  std::size_t at = tex.find('%');
  if (at == std::string_view::npos) return tex;
  blanked.assign(tex);
  while (at != std::string::npos) {
    // Comments never cross a line feed, so the backslashes before this '%' have not been blanked
    // by an earlier pass.
    if (escaped(blanked, at)) {
      at = blanked.find('%', at + 1);
      continue;
    }
    // On the last line find returns npos, and min clamps it to the text's end. The line feed
    // itself is kept.
    const std::size_t end = std::min(blanked.find('\n', at), blanked.size());
    std::fill(blanked.begin() + static_cast<std::ptrdiff_t>(at),
              blanked.begin() + static_cast<std::ptrdiff_t>(end), ' ');
    at = blanked.find('%', end);
  }
  return blanked;
}

std::string strip_comments(std::string_view tex) {
  return Stripper(tex).run();
}

}  // namespace corvel
