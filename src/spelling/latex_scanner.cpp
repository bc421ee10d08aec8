#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "spelling/latex_prose.hpp"
#include "spelling/scanners.hpp"
#include "spelling/word_builder.hpp"
#include "text/utf8.hpp"

namespace corvel::spelling {
namespace {

using namespace std::string_view_literals;

bool is_ascii_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

// Commands whose every argument is a name, a key, a path, an address or code, not prose.
constexpr std::array kNameArguments = {
    "ref"sv,
    "eqref"sv,
    "pageref"sv,
    "autoref"sv,
    "cref"sv,
    "Cref"sv,
    "nameref"sv,
    "vref"sv,
    "label"sv,
    "input"sv,
    "include"sv,
    "includeonly"sv,
    "includegraphics"sv,
    "usepackage"sv,
    "RequirePackage"sv,
    "documentclass"sv,
    "url"sv,
    "bibliography"sv,
    "bibliographystyle"sv,
    "addbibresource"sv,
    "newcommand"sv,
    "renewcommand"sv,
    "providecommand"sv,
    "newenvironment"sv,
    "renewenvironment"sv,
    "setlength"sv,
    "addtolength"sv,
    "setcounter"sv,
    "addtocounter"sv,
    "hypersetup"sv,
    "definecolor"sv,
    "color"sv,
    "pagestyle"sv,
    "thispagestyle"sv,
    "numberwithin"sv,
    "graphicspath"sv,
    "DeclareMathOperator"sv,
    "geometry"sv,
    "lstset"sv,
    "newtheorem"sv,
    "vspace"sv,
    "hspace"sv,
    "end"sv,
    "hyperref"sv,
    "linespread"sv,
    "fontsize"sv,
    "selectfont"sv,
    "usetikzlibrary"sv,
};

constexpr std::array kMathEnvironments = {
    "equation"sv, "align"sv,    "gather"sv, "multline"sv,     "eqnarray"sv,
    "flalign"sv,  "alignat"sv,  "math"sv,   "displaymath"sv,  "split"sv,
    "aligned"sv,  "gathered"sv, "cases"sv,  "subequations"sv,
};

constexpr std::array kVerbatimEnvironments = {
    "verbatim"sv, "Verbatim"sv, "lstlisting"sv, "minted"sv, "comment"sv, "alltt"sv,
};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view name) {
  return std::ranges::find(list, name) != list.end();
}

bool names_citation(std::string_view name) {
  return name.find("cite") != std::string_view::npos;
}

// The combining mark an accent command puts over its letter.
char32_t accent_mark(std::string_view command) {
  if (command.size() != 1) return 0;
  switch (command[0]) {
    case '"':
      return U'\u0308';
    case '\'':
      return U'\u0301';
    case '`':
      return U'\u0300';
    case '^':
      return U'\u0302';
    case '~':
      return U'\u0303';
    case '=':
      return U'\u0304';
    case '.':
      return U'\u0307';
    case 'u':
      return U'\u0306';
    case 'v':
      return U'\u030C';
    case 'H':
      return U'\u030B';
    case 'c':
      return U'\u0327';
    case 'k':
      return U'\u0328';
    case 'r':
      return U'\u030A';
    default:
      return 0;
  }
}

// Letters written as commands ("Stra\ss e", "\o").
std::string_view command_letters(std::string_view name) {
  constexpr std::array<std::pair<std::string_view, std::string_view>, 14> letters = {{
      {"ss", "ß"},
      {"o", "ø"},
      {"O", "Ø"},
      {"ae", "æ"},
      {"AE", "Æ"},
      {"oe", "œ"},
      {"OE", "Œ"},
      {"aa", "å"},
      {"AA", "Å"},
      {"l", "ł"},
      {"L", "Ł"},
      {"i", "ı"},
      {"j", "ȷ"},
      {"SS", "SS"},
  }};
  for (const auto& [command, text] : letters) {
    if (command == name) return text;
  }
  return {};
}

class LatexScanner {
 public:
  LatexScanner(std::string_view text, std::size_t begin, std::size_t end,
               std::vector<WordSpan>& out)
      : text_(text.substr(0, end)), pos_(begin), words_(out) {}

  void run() {
    while (pos_ < text_.size()) step();
    words_.finish();
  }

  // Runs like run(), telling `at_paragraph` of every paragraph start it reaches outside any
  // construct: from there on, what it finds depends on the text from there on alone (no rule
  // looks back, and none looks ahead past a blank line without skipping to what it found). When
  // `at_paragraph` returns false the scan stops there; returns where it stopped.
  template <class AtParagraph>
  std::size_t run_from_paragraphs(AtParagraph at_paragraph) {
    while (pos_ < text_.size()) {
      if (!words_.in_word() && starts_paragraph(pos_) && !at_paragraph(pos_)) return pos_;
      step();
    }
    words_.finish();
    return text_.size();
  }

 private:
  char at(std::size_t pos) const { return pos < text_.size() ? text_[pos] : '\0'; }

  void step() {
    const char c = text_[pos_];
    switch (c) {
      case '%':
        words_.finish();
        pos_ = line_end(pos_);
        return;
      case '\\':
        command();
        return;
      case '$':
        words_.finish();
        dollar_math();
        return;
      case '{':
      case '}':
        // Grouping is invisible to a reader: "Schr{\"o}dinger" is one word.
        ++pos_;
        return;
      default:
        break;
    }
    const utf8::Decoded step = utf8::decode(text_, pos_);
    words_.character(step.code_point, pos_, step.length);
    pos_ += step.length;
  }

  // Whether `pos` starts a line after a blank one (or the text).
  bool starts_paragraph(std::size_t pos) const {
    if (pos == 0) return true;
    if (text_[pos - 1] != '\n' || pos < 2) return false;
    std::size_t before = pos - 1;
    while (before > 0 && (is_blank(text_[before - 1]) || text_[before - 1] == '\r')) --before;
    return before == 0 || text_[before - 1] == '\n';
  }

  std::size_t line_end(std::size_t pos) const {
    const std::size_t end = text_.find('\n', pos);
    return end == std::string_view::npos ? text_.size() : end;
  }

  // Where the paragraph that holds `pos` ends: a blank line, or the text's end. Unclosed inline
  // math and option brackets stop there, as TeX itself would.
  std::size_t paragraph_end(std::size_t pos) const {
    std::size_t line = text_.find('\n', pos);
    while (line != std::string_view::npos) {
      std::size_t next = line + 1;
      while (next < text_.size() && (is_blank(text_[next]) || text_[next] == '\r')) ++next;
      if (next >= text_.size() || text_[next] == '\n') return line;
      line = text_.find('\n', next);
    }
    return text_.size();
  }

  // Past the group that opens at `pos` ("{"), nested groups and escapes included.
  std::size_t group_end(std::size_t pos) const {
    int depth = 0;
    for (std::size_t i = pos; i < text_.size(); ++i) {
      const char c = text_[i];
      if (c == '\\') {
        ++i;
      } else if (c == '{') {
        ++depth;
      } else if (c == '}' && --depth == 0) {
        return i + 1;
      }
    }
    return text_.size();
  }

  // Past the option list that opens at `pos` ("["), groups inside it skipped whole.
  std::size_t bracket_end(std::size_t pos) const {
    const std::size_t limit = paragraph_end(pos);
    for (std::size_t i = pos + 1; i < limit; ++i) {
      const char c = text_[i];
      if (c == '\\') {
        ++i;
      } else if (c == '{') {
        i = group_end(i) - 1;
      } else if (c == ']') {
        return i + 1;
      }
    }
    return pos + 1;
  }

  void skip_options() {
    while (at(pos_) == '[') pos_ = bracket_end(pos_);
  }

  // Every option list and argument written right after a command.
  void skip_arguments() {
    while (true) {
      if (at(pos_) == '*') {
        ++pos_;
      } else if (at(pos_) == '[') {
        pos_ = bracket_end(pos_);
      } else if (at(pos_) == '{') {
        pos_ = group_end(pos_);
      } else {
        return;
      }
    }
  }

  // The group at pos_ holds a name ("{equation*}"); returns it and moves past.
  std::string_view read_name_group() {
    if (at(pos_) != '{') return {};
    const std::size_t end = group_end(pos_);
    std::string_view name = text_.substr(pos_ + 1, end - pos_ - 1);
    if (name.ends_with('}')) name.remove_suffix(1);
    pos_ = end;
    return name;
  }

  void skip_past(std::string_view closing) {
    const std::size_t found = text_.find(closing, pos_);
    pos_ = found == std::string_view::npos ? text_.size() : found + closing.size();
  }

  void skip_math_until(std::string_view closing, std::size_t limit) {
    for (std::size_t i = pos_; i < limit; ++i) {
      if (text_.compare(i, closing.size(), closing) == 0) {
        pos_ = i + closing.size();
        return;
      }
      if (text_[i] == '\\') ++i;
    }
    pos_ = limit;
  }

  void dollar_math() {
    if (at(pos_ + 1) == '$') {
      pos_ += 2;
      skip_math_until("$$", text_.size());
    } else {
      ++pos_;
      skip_math_until("$", paragraph_end(pos_));
    }
  }

  // "\verb|text|": the character after the name closes it.
  void skip_delimited() {
    if (at(pos_) == '*') ++pos_;
    if (pos_ >= text_.size()) return;
    if (at(pos_) == '{') {
      pos_ = group_end(pos_);
      return;
    }
    const char delimiter = text_[pos_];
    const std::size_t close = text_.find(delimiter, pos_ + 1);
    pos_ = close == std::string_view::npos ? line_end(pos_) : close + 1;
  }

  void environment() {
    std::string_view name = read_name_group();
    const std::string_view base = name.ends_with('*') ? name.substr(0, name.size() - 1) : name;
    const std::string closing = "\\end{" + std::string(name) + "}";
    if (listed(kMathEnvironments, base)) {
      skip_math_until(closing, text_.size());
    } else if (listed(kVerbatimEnvironments, base)) {
      skip_past(closing);
    } else {
      // Placement, column specifications, widths.
      skip_arguments();
    }
  }

  // An accent command at the letter it decorates: "\"o", "\"{o}", "\c c", "\'{\i}".
  bool accent(std::string_view name, std::size_t start) {
    const char32_t mark = accent_mark(name);
    if (mark == 0) return false;
    std::size_t pos = pos_;
    if (is_ascii_letter(name[0])) {
      while (is_blank(at(pos))) ++pos;
    }
    const bool braced = at(pos) == '{';
    if (braced) ++pos;
    std::string letters;
    if (at(pos) == '\\' && (at(pos + 1) == 'i' || at(pos + 1) == 'j') &&
        !is_ascii_letter(at(pos + 2))) {
      letters = at(pos + 1);
      pos += 2;
    } else if (pos < text_.size()) {
      const utf8::Decoded step = utf8::decode(text_, pos);
      if (!is_prose_letter(step.code_point)) return false;
      letters = text_.substr(pos, step.length);
      pos += step.length;
    } else {
      return false;
    }
    if (braced) {
      if (at(pos) != '}') return false;
      ++pos;
    }
    utf8::append(letters, mark);
    words_.letters(letters, start, pos);
    pos_ = pos;
    return true;
  }

  void command() {
    const std::size_t start = pos_;
    ++pos_;
    if (pos_ >= text_.size()) return;
    std::string_view name;
    if (is_ascii_letter(text_[pos_])) {
      std::size_t end = pos_;
      while (is_ascii_letter(at(end))) ++end;
      name = text_.substr(pos_, end - pos_);
      pos_ = end;
    } else {
      name = text_.substr(pos_, utf8::decode(text_, pos_).length);
      pos_ += name.size();
    }
    if (accent(name, start)) return;
    if (const std::string_view letters = command_letters(name); !letters.empty()) {
      // TeX swallows the blanks after a control word, and "\ss{}" is the same as "\ss".
      while (is_blank(at(pos_))) ++pos_;
      if (at(pos_) == '{' && at(pos_ + 1) == '}') pos_ += 2;
      words_.letters(letters, start, pos_);
      return;
    }
    if (name == "-") return;  // a hyphenation point inside a word
    words_.finish();
    if (name == "(") {
      skip_math_until("\\)", paragraph_end(pos_));
    } else if (name == "[") {
      skip_math_until("\\]", text_.size());
    } else if (name == "begin") {
      environment();
    } else if (name == "verb" || name == "lstinline") {
      skip_options();
      skip_delimited();
    } else if (name == "mintinline") {
      skip_options();
      read_name_group();
      skip_delimited();
    } else if (name == "href") {
      // The address is skipped; the text a reader clicks is prose.
      skip_options();
      read_name_group();
    } else if (name == "def") {
      // "\def\name#1{body}": all of it is code.
      while (pos_ < text_.size() && text_[pos_] != '{' && text_[pos_] != '\n') ++pos_;
      skip_arguments();
    } else if (listed(kNameArguments, name) || names_citation(name)) {
      skip_arguments();
    } else if (is_ascii_letter(name[0])) {
      if (at(pos_) == '*') ++pos_;
      skip_options();
    } else if (name == "\\") {
      if (at(pos_) == '*') ++pos_;
      skip_options();
    }
  }

  std::string_view text_;
  std::size_t pos_;
  WordBuilder words_;
};

}  // namespace

void latex_words_in(std::string_view text, std::size_t begin, std::size_t end,
                    std::vector<WordSpan>& out) {
  LatexScanner(text, begin, end, out).run();
}

std::vector<WordSpan> latex_words(std::string_view text) {
  std::vector<WordSpan> words;
  latex_words_in(text, 0, text.size(), words);
  return words;
}

LatexScan scan_latex(std::string_view text) {
  LatexScan scan;
  LatexScanner scanner(text, 0, text.size(), scan.words);
  scanner.run_from_paragraphs([&](std::size_t pos) {
    scan.resume_points.push_back(pos);
    return true;
  });
  return scan;
}

LatexRescan rescan_latex(const std::vector<std::size_t>& before, std::string_view after,
                         std::size_t pos, std::size_t removed, std::size_t inserted) {
  LatexRescan result;
  // From the last paragraph start at or before the change, where the text before is as it was.
  const auto first = std::upper_bound(before.begin(), before.end(), pos);
  const auto kept = first == before.begin() ? first : first - 1;
  result.from = kept == before.end() ? 0 : *kept;
  result.resume_points.assign(before.begin(), kept);
  // Until a paragraph start past the change that the old scan also stood at: from there the
  // text is the old one moved, and so is everything found in it.
  LatexScanner scanner(after, result.from, after.size(), result.words);
  result.to = scanner.run_from_paragraphs([&](std::size_t at) {
    if (at >= pos + inserted && at != result.from) {
      const std::size_t old_at = at - inserted + removed;
      if (std::binary_search(before.begin(), before.end(), old_at)) {
        result.old_to = old_at;
        return false;
      }
    }
    result.resume_points.push_back(at);
    return true;
  });
  if (!result.old_to) return result;
  for (auto at = std::lower_bound(before.begin(), before.end(), *result.old_to); at != before.end();
       ++at) {
    result.resume_points.push_back(*at - removed + inserted);
  }
  return result;
}

}  // namespace corvel::spelling
