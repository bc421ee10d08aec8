/*
 * Colours one line of LaTeX or BibTeX at a time into byte spans tagged with a role. A SyntaxState
 * is carried from the end of one line into the next, so math, math environments and multi-line
 * BibTeX values continue across lines. colour_line picks the scanner, which walks the line once
 * and appends through Spans; Spans merges neighbours of one role and drops plain text. The LaTeX
 * scanner tracks which kind of math is open, while the BibTeX scanner is a state machine over the
 * parts of an entry. SyntaxColourCache keeps per-line entries and a checked count, which edit
 * lowers to the first changed line.
 */
#include "latex/syntax_colours.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace corvel {
namespace {

// Which math a LaTeX line ends inside.
enum Math : std::uint8_t {
  kNoMath = 0,
  kDollar,        // $ ... $
  kParen,         // \( ... \)
  kDoubleDollar,  // $$ ... $$
  kBracket,       // \[ ... \]
  // With kEnvironment, the state also records which environment is open, so only that
  // environment's \end closes it.
  kEnvironment,   // \begin{equation} ... \end{equation}, and the others below
};

// Stored in the state as index plus one, so 0 means no math environment.
constexpr std::array<std::string_view, 18> kMathEnvironments = {
    "equation", "equation*", "align",       "align*",   "gather",  "gather*",
    "multline", "multline*", "flalign",     "flalign*", "alignat", "alignat*",
    "eqnarray", "eqnarray*", "displaymath", "math",     "dmath",   "dmath*"};

// Commands whose braced argument is coloured key by key.
constexpr std::array<std::string_view, 21> kKeyCommands = {
    "cite",     "citep",     "citet",    "citealp",  "citeauthor", "citeyear", "nocite",
    "autocite", "parencite", "textcite", "footcite", "ref",        "eqref",    "autoref",
    "pageref",  "cref",      "Cref",     "nameref",  "label",      "vref",     "fullcite"};

// '@' counts as a letter, so a name such as `\make@title` is one command.
bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '@';
}

// Line feed is not blank here, since each call gets a single line.
bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// Collects spans, joining neighbours of one role.
struct Spans {
  // Refers to the caller's vector. Spans are appended in increasing position within a line.
  std::vector<SyntaxSpan>& out;
  void add(std::size_t begin, std::size_t end, SyntaxRole role) {
    // Empty spans and Plain text make no span; plain text is whatever lies between spans.
    if (begin >= end || role == SyntaxRole::Plain) return;
    // Example: Math at 3–4 followed by Math at 4–5 becomes one span, 3–5.
    if (!out.empty() && out.back().end == begin && out.back().role == role) {
      out.back().end = static_cast<std::uint32_t>(end);
      return;
    }
    out.push_back({static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end), role});
  }
};

std::size_t letters_end(std::string_view line, std::size_t pos) {
  while (pos < line.size() && is_letter(line[pos])) ++pos;
  return pos;
}

// The name in `{name}` at `pos`; empty when no brace opens there.
std::string_view braced_name(std::string_view line, std::size_t pos) {
  if (pos >= line.size() || line[pos] != '{') return {};
  const std::size_t close = line.find('}', pos + 1);
  // With no "}" on the line, the rest of the line is the name.
  return close == std::string_view::npos ? line.substr(pos + 1)
                                         : line.substr(pos + 1, close - pos - 1);
}

// Colours `{name}` at `pos` and returns the position after it.
std::size_t colour_braced_name(std::string_view line, std::size_t pos, Spans& spans) {
  if (pos >= line.size() || line[pos] != '{') return pos;
  const std::size_t close = line.find('}', pos + 1);
  const std::size_t end = close == std::string_view::npos ? line.size() : close;
  spans.add(pos, pos + 1, SyntaxRole::Bracket);
  spans.add(pos + 1, end, SyntaxRole::Environment);
  // Without a closing brace, the name runs to the line's end and nothing more is coloured.
  if (close == std::string_view::npos) return end;
  spans.add(close, close + 1, SyntaxRole::Bracket);
  return close + 1;
}

// The arguments of a citation, reference or label command from `pos`: a star, optional
// arguments in brackets, then the keys in braces, each key coloured apart from the commas.
std::size_t key_arguments(std::string_view line, std::size_t pos, Spans& spans) {
  // Example: `\cite[p.~5]{a, b}` colours both brackets and leaves "p.~5" plain. It then colours
  // "a" and "b" as keys, and both braces as brackets.
  if (pos < line.size() && line[pos] == '*') ++pos;
  while (pos < line.size() && line[pos] == '[') {
    const std::size_t close = line.find(']', pos);
    // An unclosed "[" is left for the caller's loop, which colours it as a bracket.
    if (close == std::string_view::npos) return pos;
    spans.add(pos, pos + 1, SyntaxRole::Bracket);
    spans.add(close, close + 1, SyntaxRole::Bracket);
    pos = close + 1;
  }
  if (pos >= line.size() || line[pos] != '{') return pos;
  spans.add(pos, pos + 1, SyntaxRole::Bracket);
  ++pos;
  while (pos < line.size() && line[pos] != '}') {
    std::size_t end = pos;
    while (end < line.size() && line[end] != ',' && line[end] != '}') ++end;
    std::size_t key = pos;
    while (key < end && is_blank(line[key])) ++key;
    std::size_t key_end = end;
    while (key_end > key && is_blank(line[key_end - 1])) --key_end;
    spans.add(key, key_end, SyntaxRole::Key);
    // Steps past the comma. At "}" or the line's end, the loop stops.
    pos = end < line.size() && line[end] == ',' ? end + 1 : end;
  }
  // The closing brace is coloured only when it is on this line.
  if (pos < line.size()) {
    spans.add(pos, pos + 1, SyntaxRole::Bracket);
    ++pos;
  }
  return pos;
}

std::uint8_t math_environment(std::string_view name) {
  // Example: "align*" is at index 3, so it returns 4.
  const auto found = std::find(kMathEnvironments.begin(), kMathEnvironments.end(), name);
  if (found == kMathEnvironments.end()) return 0;
  return static_cast<std::uint8_t>(found - kMathEnvironments.begin() + 1);
}

SyntaxState colour_latex(std::string_view line, SyntaxState state, Spans& spans) {
  // A paragraph break ends math a missing delimiter left open, so one stray $ cannot colour
  // the rest of the file; an environment runs on to its \end.
  if (std::all_of(line.begin(), line.end(), is_blank) && state.math != kEnvironment) {
    state.math = kNoMath;
    return state;
  }
  std::size_t pos = 0;
  while (pos < line.size()) {
    const char c = line[pos];
    const bool in_math = state.math != kNoMath;
    const SyntaxRole text_role = in_math ? SyntaxRole::Math : SyntaxRole::Plain;
    // An escaped `\%` never reaches here, because the backslash branch takes both characters.
    if (c == '%') {
      spans.add(pos, line.size(), SyntaxRole::Comment);
      break;
    }
    if (c == '\\') {
      // A backslash that ends the line is coloured on its own.
      if (pos + 1 >= line.size()) {
        spans.add(pos, pos + 1, in_math ? SyntaxRole::Math : SyntaxRole::Command);
        break;
      }
      const char next = line[pos + 1];
      // A backslash followed by a non-letter is a two-character control symbol, such as `\\`, `\$`
      // or `\[`.
      if (!is_letter(next)) {
        const std::size_t end = pos + 2;
        // `\[` and `\(` open math only outside math, and each closes only with its own partner. So
        // `\(` followed by `\]` keeps math open.
        if (!in_math && (next == '[' || next == '(')) {
          state.math = next == '[' ? kBracket : kParen;
          spans.add(pos, end, SyntaxRole::Math);
        } else if ((state.math == kBracket && next == ']') ||
                   (state.math == kParen && next == ')')) {
          spans.add(pos, end, SyntaxRole::Math);
          state.math = kNoMath;
        } else {
          spans.add(pos, end, in_math ? SyntaxRole::Math : SyntaxRole::Command);
        }
        pos = end;
        continue;
      }
      const std::size_t name_end = letters_end(line, pos + 1);
      const std::string_view name = line.substr(pos + 1, name_end - pos - 1);
      if (name == "begin" || name == "end") {
        const std::string_view environment = braced_name(line, name_end);
        const std::uint8_t math = math_environment(environment);
        // Only the \end of the environment that opened the current math closes it; the environment
        // indexes must match.
        const bool closes_math =
            name == "end" && state.math == kEnvironment && math == state.environment;
        if (in_math && !closes_math) {
          // An environment inside math (cases, array) is part of the formula.
          spans.add(pos, name_end, SyntaxRole::Math);
          // Only "\begin" or "\end" is coloured here. The braced name is then scanned as ordinary
          // math text.
          pos = name_end;
          continue;
        }
        spans.add(pos, name_end, SyntaxRole::Keyword);
        pos = colour_braced_name(line, name_end, spans);
        // A \begin reaches here only outside math, so entering an environment never overwrites
        // other open math.
        if (name == "begin" && math != 0) {
          state.math = kEnvironment;
          state.environment = math;
        } else if (closes_math) {
          state.math = kNoMath;
          state.environment = 0;
        }
        continue;
      }
      if (in_math) {
        spans.add(pos, name_end, SyntaxRole::Math);
        pos = name_end;
        continue;
      }
      spans.add(pos, name_end, SyntaxRole::Command);
      pos = name_end;
      // Citation, reference and label commands go on to colour their arguments.
      if (std::find(kKeyCommands.begin(), kKeyCommands.end(), name) != kKeyCommands.end()) {
        pos = key_arguments(line, pos, spans);
      }
      continue;
    }
    if (c == '$') {
      const bool twice = pos + 1 < line.size() && line[pos + 1] == '$';
      // `$$` toggles display math only when no math or display math is open. Inside `$...$` it
      // counts as two single dollars: in `$a$$b$` it closes the first formula and opens a second.
      if (twice && (state.math == kNoMath || state.math == kDoubleDollar)) {
        spans.add(pos, pos + 2, SyntaxRole::Math);
        state.math = state.math == kNoMath ? kDoubleDollar : kNoMath;
        pos += 2;
        continue;
      }
      spans.add(pos, pos + 1, SyntaxRole::Math);
      // A single "$" inside `\(`, `\[`, an environment or `$$` is coloured as math but does not
      // change the state.
      if (state.math == kNoMath) {
        state.math = kDollar;
      } else if (state.math == kDollar) {
        state.math = kNoMath;
      }
      ++pos;
      continue;
    }
    if (c == '{' || c == '}' || c == '[' || c == ']') {
      spans.add(pos, pos + 1, in_math ? SyntaxRole::Math : SyntaxRole::Bracket);
      ++pos;
      continue;
    }
    // Every other character gets Math inside math. Outside math it is Plain, which Spans drops.
    spans.add(pos, pos + 1, text_role);
    ++pos;
  }
  return state;
}

// Where in a BibTeX entry a line ends.
enum BibPart : std::uint8_t {
  // Kept in the state's bib_part between lines, so an entry may spread over many lines.
  kOutside = 0,
  kAfterType,   // @article, before its opening brace
  kEntryKey,    // before the comma after the key
  kFieldName,   // before a field's name or the entry's closing brace
  kAfterName,   // before the =
  kValueStart,  // before a value
  kInValue,     // inside a braced or quoted value
  kAfterValue,  // before a comma, a # or the closing brace
};

// Characters of field names, bare values and macros; '@' is included through is_letter.
bool is_name_char(char c) {
  return is_letter(c) || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == ':' || c == '.' ||
         c == '+' || c == '/';
}

// Colours the run of name characters at `pos` and returns where it ends.
std::size_t name(std::string_view line, std::size_t pos, SyntaxRole role, Spans& spans) {
  // Both calls in this file pass a position holding a name character, so the run is never empty.
  std::size_t end = pos;
  while (end < line.size() && is_name_char(line[end])) ++end;
  spans.add(pos, end, role);
  return end;
}

bool closes_entry(char c) {
  return c == '}' || c == ')';
}

SyntaxState colour_bibtex(std::string_view line, SyntaxState state, Spans& spans) {
  std::size_t pos = 0;
  while (pos < line.size()) {
    const char c = line[pos];
    // Blanks between tokens are skipped without colour; inside a value they are part of the value.
    if (state.bib_part != kInValue && is_blank(c)) {
      ++pos;
      continue;
    }
    switch (state.bib_part) {
      case kOutside:
        // Comments are recognised only outside entries.
        if (c == '%') {
          spans.add(pos, line.size(), SyntaxRole::Comment);
          return state;
        }
        if (c == '@') {
          const std::size_t end = letters_end(line, pos + 1);
          spans.add(pos, end, SyntaxRole::EntryType);
          state.bib_part = kAfterType;
          // @string and @preamble hold fields or a value, not a key.
          std::string type(line.substr(pos + 1, end - pos - 1));
          // Letters are lower-cased by OR-ing 0x20, so "@STRING" also matches. depth is borrowed
          // to carry the entry kind up to the opening brace: 1 for @string, 2 for @preamble, 0
          // otherwise.
          for (char& letter : type) letter = static_cast<char>(letter | 0x20);
          state.depth = type == "string" ? 1 : type == "preamble" ? 2 : 0;
          pos = end;
        } else {
          ++pos;
        }
        break;
      case kAfterType:
        if (c == '{' || c == '(') {
          spans.add(pos, pos + 1, SyntaxRole::Bracket);
          // @string opens straight into fields, @preamble into a value, and any other type into
          // the key. depth then returns to 0 for value nesting.
          state.bib_part = state.depth == 1   ? kFieldName
                           : state.depth == 2 ? kValueStart
                                              : kEntryKey;
          state.depth = 0;
          ++pos;
        } else {
          // Any other character after the type abandons the entry. pos is not advanced, so the
          // character is looked at again as outside text.
          state.bib_part = kOutside;
        }
        break;
      case kEntryKey:
        if (c == ',') {
          state.bib_part = kFieldName;
          ++pos;
        } else if (closes_entry(c)) {
          spans.add(pos, pos + 1, SyntaxRole::Bracket);
          state.bib_part = kOutside;
          ++pos;
        } else {
          // The key runs up to a comma, a blank or the closing character. Example: `@book{key1,`
          // colours "key1".
          std::size_t end = pos;
          while (end < line.size() && line[end] != ',' && !is_blank(line[end]) &&
                 !closes_entry(line[end])) {
            ++end;
          }
          spans.add(pos, end, SyntaxRole::Key);
          pos = end;
        }
        break;
      case kFieldName:
        if (closes_entry(c)) {
          spans.add(pos, pos + 1, SyntaxRole::Bracket);
          state.bib_part = kOutside;
          ++pos;
        } else if (is_name_char(c)) {
          pos = name(line, pos, SyntaxRole::FieldName, spans);
          state.bib_part = kAfterName;
        } else {
          // Other characters, such as doubled commas, are skipped.
          ++pos;
        }
        break;
      case kAfterName:
        if (c == '=') {
          state.bib_part = kValueStart;
          ++pos;
        } else {
          // A name not followed by "=" falls back to reading field names, without consuming the
          // character.
          state.bib_part = kFieldName;
        }
        break;
      case kValueStart:
        if (c == '{' || c == '"') {
          // A braced value starts at depth 1, so its own closing brace brings depth to 0. A quoted
          // value starts at 0.
          state.quoted = c == '"';
          state.depth = c == '{' ? 1 : 0;
          spans.add(pos, pos + 1, SyntaxRole::FieldValue);
          state.bib_part = kInValue;
          ++pos;
        } else if (is_name_char(c)) {
          pos = name(line, pos, SyntaxRole::FieldValue, spans);
          state.bib_part = kAfterValue;
        } else {
          // Any other character ends the value without being consumed, and kAfterValue looks at
          // it.
          state.bib_part = kAfterValue;
        }
        break;
      case kInValue: {
        // Scans to the value's end or the line's end. An unfinished value keeps depth and quoted
        // in the state, so it continues on the next line.
        std::size_t end = pos;
        bool closed = false;
        while (end < line.size() && !closed) {
          const char v = line[end++];
          if (v == '{') {
            ++state.depth;
          } else if (v == '}' && state.depth > 0) {
            --state.depth;
            // Example: `{A {B} C}` goes to depth 1, 2, 1, then 0 at the last brace, which closes
            // the value.
            closed = !state.quoted && state.depth == 0;
          } else if (v == '}' && state.quoted) {
            // An unbalanced brace in a quoted value is left as it is.
          } else if (v == '"' && state.quoted && state.depth == 0) {
            closed = true;
          }
        }
        // The span includes the closing character, because `end` is already past it.
        spans.add(pos, end, SyntaxRole::FieldValue);
        if (closed) {
          state.bib_part = kAfterValue;
          state.quoted = false;
          state.depth = 0;
        }
        pos = end;
        break;
      }
      case kAfterValue:
        // "#" joins strings, so another value follows.
        if (c == '#') {
          state.bib_part = kValueStart;
        } else if (c == ',') {
          state.bib_part = kFieldName;
        } else if (closes_entry(c)) {
          spans.add(pos, pos + 1, SyntaxRole::Bracket);
          state.bib_part = kOutside;
        }
        // Every character is consumed in this state, so stray text after a value is skipped.
        ++pos;
        break;
      default:
        // A state value outside the enum starts over as outside text.
        state.bib_part = kOutside;
        break;
    }
  }
  return state;
}

}  // namespace

SyntaxState colour_line(SyntaxLanguage language, std::string_view line, SyntaxState entry,
                        std::vector<SyntaxSpan>& spans) {
  Spans collector{spans};
  // Any language other than Latex is coloured as BibTeX.
  return language == SyntaxLanguage::Latex ? colour_latex(line, entry, collector)
                                           : colour_bibtex(line, entry, collector);
}

void SyntaxColourCache::clear() {
  lines_.clear();
  checked_ = 0;
}

void SyntaxColourCache::edit(std::size_t first, std::size_t removed, std::size_t inserted) {
  // No line from `first` on counts as checked any more; the lines before it keep their entries.
  checked_ = std::min(checked_, first);
  // An edit that starts beyond the cached lines changes no entries.
  if (first >= lines_.size()) return;
  const std::size_t gone = std::min(removed, lines_.size() - first);
  const auto at = lines_.begin() + static_cast<std::ptrdiff_t>(first);
  lines_.erase(at, at + static_cast<std::ptrdiff_t>(gone));
  // The new lines get default entries, and the lines after the edit shift by inserted minus
  // removed.
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(first), inserted, Line{});
}

}  // namespace corvel
