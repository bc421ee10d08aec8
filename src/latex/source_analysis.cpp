/*
 * Reads LaTeX and BibTeX text with byte scans rather than a TeX parser. Command arguments are
 * found by their literal `\name{` pattern. Cited keys and labels are split on commas and returned
 * sorted, each once. Headings become outline items, each with a nearby label. Bibliography entries
 * run from one "@" to the next "@" that starts a line, and extract_field reads their fields. The
 * functions share no state. The word counter is a table-driven state machine that every line feed
 * resets, which lets tex_word_count_after_edit recount only the changed lines.
 */
#include "latex/source_analysis.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "text/lines.hpp"
#include "text/splice.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace corvel {
namespace {

constexpr std::size_t npos = std::string_view::npos;

// Position of the first `\name{` at or after `from`.
std::size_t find_command(std::string_view text, std::string_view name, std::size_t from) {
  // The name must be followed directly by "{", so `\section*{` and `\section {` are not found.
  // Because the match starts right after the backslash, looking for "section" does not hit
  // `\subsection{`.
  for (std::size_t pos = text.find('\\', from); pos != npos; pos = text.find('\\', pos + 1)) {
    const std::string_view rest = text.substr(pos + 1);
    if (rest.size() > name.size() && rest.starts_with(name) && rest[name.size()] == '{') {
      return pos;
    }
  }
  return npos;
}

// The argument starting at `start` (just after its "{"), closed by the "}" at depth 0.
std::optional<std::string> balanced_argument(std::string_view line, std::size_t start) {
  // Only the given line is searched, so an argument that closes on a later line gives nullopt.
  // Example: from just after the first brace of `\title{A {B} C}`, depth rises to 1 at "{B" and
  // drops back at its "}". The next "}" is at depth 0 and ends the value "A {B} C".
  int depth = 0;
  for (std::size_t pos = start; pos < line.size(); ++pos) {
    if (line[pos] == '{') {
      ++depth;
    } else if (line[pos] == '}') {
      if (depth == 0) return std::string(utf8::trim(line.substr(start, pos - start)));
      --depth;
    }
  }
  return std::nullopt;
}

void collect_comma_values(std::string_view list, std::vector<std::string>& out) {
  std::size_t start = 0;
  while (true) {
    // Blank or empty pieces are dropped, so "a, ,b," yields "a" and "b".
    const std::size_t comma = list.find(',', start);
    const std::string_view piece =
        utf8::trim(list.substr(start, comma == npos ? npos : comma - start));
    if (!piece.empty()) out.emplace_back(piece);
    if (comma == npos) return;
    start = comma + 1;
  }
}

void sort_unique(std::vector<std::string>& values) {
  // std::unique only removes equal neighbours, so the values are sorted first.
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
}

bool is_ascii_space(char c) {
  // '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage return.
  return c == ' ' || (c >= '\t' && c <= '\r');
}

bool is_name_char(char c) {
  // Bytes from 0x80 up count as name characters, so a UTF-8 letter next to a field name stops it
  // matching as a whole word. OR-ing 0x20 folds ASCII upper case onto lower case for the letter
  // test.
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x80 || (byte >= '0' && byte <= '9') ||
         ((byte | 0x20) >= 'a' && (byte | 0x20) <= 'z') || c == '-' || c == '_';
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 0x20);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 0x20);
    if (x != y) return false;
  }
  return true;
}

std::size_t skip_white_space(std::string_view text, std::size_t pos) {
  while (pos < text.size()) {
    // Whole UTF-8 code points are decoded, so Unicode white space is skipped as well as ASCII.
    const auto [cp, length] = utf8::decode(text, pos);
    if (!unicode::is_white_space(cp)) break;
    pos += length;
  }
  return pos;
}

// Where the optional argument that starts at `from` (just after its "[") ends: at its "]" outside
// braces, or, when it never closes, at the end of the paragraph (a blank line, where TeX gives up
// on such an argument) or of the text.
std::size_t optional_argument_end(std::string_view text, std::size_t from) {
  // Brace depth keeps a "]" inside braces, as in `[{a]b}]`, part of the argument.
  int depth = 0;
  for (std::size_t pos = from; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c == ']' && depth == 0) return pos;
    if (c == '{') ++depth;
    if (c == '}' && depth > 0) --depth;
    // A line feed followed only by spaces, tabs or carriage returns and then another line feed is
    // a blank line. The second line feed is returned, and since it is not a "]" the caller can
    // tell the argument never closed.
    if (c == '\n') {
      std::size_t next = pos + 1;
      while (next < text.size() &&
             (text[next] == ' ' || text[next] == '\t' || text[next] == '\r')) {
        ++next;
      }
      if (next < text.size() && text[next] == '\n') return next;
      // Jumps past the skipped blanks; the loop's increment then lands on `next`.
      pos = next - 1;
    }
  }
  return text.size();
}

// Each name's index is its outline level, from 0 for part to 5 for paragraph.
constexpr std::array<std::string_view, 6> kHeadingCommands = {
    "part", "chapter", "section", "subsection", "subsubsection", "paragraph"};

}  // namespace

std::optional<std::string> value_after_command(std::string_view line, std::string_view name) {
  const std::size_t pos = find_command(line, name, 0);
  if (pos == npos) return std::nullopt;
  // The +2 steps over the backslash and the opening brace.
  return balanced_argument(line, pos + name.size() + 2);
}

std::vector<std::string> values_after_commands(std::string_view text,
                                               const std::vector<std::string_view>& names) {
  std::vector<std::string> values;
  for (const std::string_view name : names) {
    // Each name searches the whole text again from its start.
    std::size_t pos = 0;
    while (true) {
      const std::size_t found = find_command(text, name, pos);
      if (found == npos) break;
      const std::size_t start = found + name.size() + 2;
      // The list ends at the first "}" after the opening brace. If a use of the name has no "}"
      // after it, the search for that name stops.
      const std::size_t close = text.find('}', start);
      if (close == npos) break;
      collect_comma_values(text.substr(start, close - start), values);
      pos = close + 1;
    }
  }
  sort_unique(values);
  return values;
}

std::vector<std::string> extract_cited_keys(std::string_view text) {
  std::vector<std::string> keys;
  // Every backslash is a candidate. After a citation is read, `pos` moves past what was consumed,
  // so the next find starts beyond it.
  for (std::size_t pos = text.find('\\'); pos != npos; pos = text.find('\\', pos + 1)) {
    // The command name is the run of ASCII letters after the backslash.
    std::size_t cursor = pos + 1;
    while (cursor < text.size() && ((text[cursor] | 0x20) >= 'a' && (text[cursor] | 0x20) <= 'z')) {
      ++cursor;
    }
    const std::string_view name = text.substr(pos + 1, cursor - pos - 1);
    // The comparison is exact and case-sensitive, so `\Cite` is skipped, and so is a longer letter
    // run such as `\citeauthor`.
    if (std::find(kCitationCommands.begin(), kCitationCommands.end(), name) ==
        kCitationCommands.end()) {
      continue;
    }
    // TeX skips spaces after a command word; optional arguments may precede the keys.
    while (cursor < text.size() && is_ascii_space(text[cursor])) ++cursor;
    // A star may stand between the command and its brackets, after any spaces.
    if (cursor < text.size() && text[cursor] == '*') ++cursor;
    bool runaway = false;
    while (true) {
      while (cursor < text.size() && is_ascii_space(text[cursor])) ++cursor;
      if (cursor >= text.size() || text[cursor] != '[') break;
      // Example: for `\citep[see][]{a,b}` this loop consumes "[see]" and "[]". That leaves
      // `cursor` on "{", and the keys read are "a" and "b".
      const std::size_t close = optional_argument_end(text, cursor + 1);
      // The bracket never closed if the result is the text's end, or the line feed of a blank
      // line.
      runaway = close >= text.size() || text[close] != ']';
      cursor = runaway ? close : close + 1;
      if (runaway) break;
    }
    // Whatever the optional arguments took is not scanned again (nor is a runaway argument's
    // paragraph, as TeX would swallow it), which keeps the scan linear.
    if (runaway || cursor >= text.size() || text[cursor] != '{') {
      // `cursor` is past the command name here, so the scan always moves forward.
      pos = cursor - 1;  // the loop looks on from `cursor`
      continue;
    }
    // Keys end at the first "}". If there is none anywhere after the brace, no later citation
    // could close either, so the scan stops.
    const std::size_t close = text.find('}', cursor + 1);
    if (close == npos) break;
    collect_comma_values(text.substr(cursor + 1, close - cursor - 1), keys);
    pos = close;
  }
  sort_unique(keys);
  return keys;
}

std::vector<std::string> extract_labels(std::string_view text) {
  return values_after_commands(text, {"label"});
}

std::vector<LatexOutlineItem> extract_outline(std::string_view text) {
  std::vector<LatexOutlineItem> items;
  const std::vector<std::string_view> lines = text::split_lines(text);
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const std::string_view line = lines[index];
    // A line without a backslash can hold no heading, and memchr rejects it quickly.
    if (std::memchr(line.data(), '\\', line.size()) == nullptr) continue;
    // The first occurrence of each heading pattern decides, as for value_after_command.
    std::array<std::size_t, kHeadingCommands.size()> first;
    first.fill(npos);
    for (std::size_t pos = line.find('\\'); pos != npos; pos = line.find('\\', pos + 1)) {
      const std::string_view rest = line.substr(pos + 1);
      for (std::size_t c = 0; c < kHeadingCommands.size(); ++c) {
        const std::string_view name = kHeadingCommands[c];
        if (first[c] == npos && rest.size() > name.size() && rest.starts_with(name) &&
            rest[name.size()] == '{') {
          first[c] = pos;
        }
      }
    }
    // Kinds are tried in kHeadingCommands order, not by position on the line. The first kind whose
    // title closes on the line wins. A kind with an unclosed title lets the next kind try.
    for (std::size_t c = 0; c < kHeadingCommands.size(); ++c) {
      if (first[c] == npos) continue;
      std::optional<std::string> title =
          balanced_argument(line, first[c] + kHeadingCommands[c].size() + 2);
      if (!title) continue;
      // A label on the heading's own line wins. Otherwise the first label on the next three lines
      // is used, stopping at the end of the text.
      std::optional<std::string> label = value_after_command(line, "label");
      for (std::size_t next = index + 1; !label && next < lines.size() && next <= index + 3;
           ++next) {
        label = value_after_command(lines[next], "label");
      }
      items.push_back({static_cast<std::uint8_t>(c), std::move(*title), std::move(label)});
      break;
    }
  }
  return items;
}

std::vector<BibEntry> extract_bib_entries(std::string_view bib) {
  std::vector<BibEntry> entries;
  std::size_t pos = 0;
  while (true) {
    // An entry is an "@", its type, the "{" or "(" that opens it, and the key up to the first
    // comma. Its fields are read from that comma up to the next "@" that starts a line.
    const std::size_t at = bib.find('@', pos);
    if (at == npos) break;
    const std::size_t open = bib.find_first_of("{(", at + 1);
    if (open == npos) break;
    const std::size_t comma = bib.find(',', open + 1);
    if (comma == npos) break;
    const std::size_t next = bib.find("\n@", comma);
    // `end` keeps the line feed in this entry, and the next search starts on the following "@".
    const std::size_t end = next == npos ? bib.size() : next + 1;
    const std::string_view entry = bib.substr(comma, end - comma);
    entries.push_back({std::string(utf8::trim(bib.substr(open + 1, comma - open - 1))),
                       std::string(utf8::trim(bib.substr(at + 1, open - at - 1))),
                       extract_field(entry, "title").value_or(""),
                       extract_field(entry, "author").value_or(""),
                       extract_field(entry, "year").value_or("")});
    pos = end;
  }
  // stable_sort keeps entries with the same key in file order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const BibEntry& a, const BibEntry& b) { return a.key < b.key; });
  return entries;
}

std::optional<std::string> extract_field(std::string_view entry, std::string_view name) {
  // An empty name, or an entry shorter than the name, can hold no match.
  if (name.empty() || entry.size() < name.size()) return std::nullopt;
  const char first = name.front();
  // Both cases of the name's first letter form a C string for find_first_of. For a non-letter,
  // both slots hold the same byte.
  const char both_cases[] = {static_cast<char>(first >= 'A' && first <= 'Z' ? first + 0x20 : first),
                             static_cast<char>(first >= 'a' && first <= 'z' ? first - 0x20 : first),
                             '\0'};
  for (std::size_t pos = entry.find_first_of(both_cases);
       pos != npos && pos + name.size() <= entry.size();
       pos = entry.find_first_of(both_cases, pos + 1)) {
    // Candidates start at either case of the first letter. The full name is then compared without
    // regard to ASCII case.
    if (!equals_ignoring_ascii_case(entry.substr(pos, name.size()), name)) continue;
    // Only a whole field name followed by "=" counts: not "booktitle", not a word in a value.
    if (pos > 0 && is_name_char(entry[pos - 1])) continue;
    std::size_t cursor = pos + name.size();
    if (cursor < entry.size() && is_name_char(entry[cursor])) continue;
    cursor = skip_white_space(entry, cursor);
    // A whole-word match not followed by "=", such as a word inside a value, is passed over and
    // the search goes on.
    if (cursor >= entry.size() || entry[cursor] != '=') continue;

    cursor = skip_white_space(entry, cursor + 1);
    // A "=" with nothing after it gives no value.
    if (cursor >= entry.size()) return std::nullopt;
    const char opener = entry[cursor];
    if (opener == '{' || opener == '"') {
      // Braces nest ("{The {GPU} method}"); a quote inside braces does not end a quoted value.
      int depth = 0;
      // Example: `title = {The {GPU} method},` ends at the "}" that finds depth at 0. The value is
      // "The {GPU} method", with the inner braces kept.
      for (std::size_t end = cursor + 1; end < entry.size(); ++end) {
        const char c = entry[end];
        if (depth == 0 && c == (opener == '{' ? '}' : '"')) {
          return std::string(utf8::trim(entry.substr(cursor + 1, end - cursor - 1)));
        }
        if (c == '{') ++depth;
        if (c == '}' && depth > 0) --depth;
      }
      // An unclosed value gives nullopt; later matches of the name are not tried.
      return std::nullopt;
    }
    // A bare value (a number or a macro) ends at the field separator, the entry's end or the line.
    const std::size_t end = entry.find_first_of(",}\r\n", cursor);
    // Example: `volume = 12,` yields "12".
    return std::string(utf8::trim(entry.substr(cursor, end == npos ? npos : end - cursor)));
  }
  return std::nullopt;
}

std::uint64_t tex_word_count(std::string_view text) {
  // A small state machine: outside a word, inside a word, inside a command name. Each entry of
  // the table holds the next state in its low two bits and whether a word starts in bit 2.
  enum : unsigned char { kOutside, kInWord, kInCommand };
  enum : unsigned char { kOther, kWord, kBackslash, kCommandEnd };
  // Rows are the current state and columns the character class. A command runs until white space
  // or "{", taking in letters, digits and punctuation. A word is a run of letters and digits ended
  // by anything else, so "don't" counts as two.
  static constexpr unsigned char kNext[3][4] = {
      {kOutside, kInWord | 4, kInCommand, kOutside},
      {kOutside, kInWord, kInCommand, kOutside},
      {kInCommand, kInCommand, kInCommand, kOutside},
  };
  // The ASCII class lookup is folded into the transition at compile time, so each ASCII byte costs
  // one table read.
  static constexpr auto kTable = [] {
    std::array<std::array<unsigned char, 128>, 3> table{};
    for (int state = 0; state < 3; ++state) {
      for (int c = 0; c < 128; ++c) {
        unsigned char cls = kOther;
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
          cls = kWord;
        } else if (c == ' ' || (c >= '\t' && c <= '\r') || c == '{') {
          cls = kCommandEnd;
        } else if (c == '\\') {
          cls = kBackslash;
        }
        table[state][c] = kNext[state][cls];
      }
    }
    return table;
  }();

  std::uint64_t words = 0;
  unsigned state = kOutside;
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  for (std::size_t pos = 0; pos < size;) {
    const unsigned char byte = data[pos];
    unsigned char next;
    // Bytes below 0x80 are ASCII. Others are decoded as UTF-8 and classed with the Unicode
    // white-space and alphanumeric tests; they never start a command.
    if (byte < 0x80) {
      next = kTable[state][byte];
      ++pos;
    } else {
      const auto [cp, length] = utf8::decode(text, pos);
      pos += length;
      const unsigned char cls = unicode::is_white_space(cp)    ? kCommandEnd
                                : unicode::is_alphanumeric(cp) ? kWord
                                                               : kOther;
      next = kNext[state][cls];
    }
    // Bit 2 adds one when a word starts, and the low two bits are the new state. Example:
    // `\textbf{Hello world} 42` counts 3. "\textbf" is a command up to "{", then "Hello", "world"
    // and "42" each start a word.
    words += next >> 2;
    state = next & 3;
  }
  return words;
}

std::uint64_t tex_word_count_after_edit(std::string_view before, std::uint64_t before_words,
                                        std::string_view after) {
  // A line feed is white space and puts every state back to outside. So the count for a run of
  // whole lines depends only on its own text, and the total can be updated by subtracting the old
  // lines' count and adding the new lines' count.
  const text::Splice lines = text::whole_lines(before, after, text::splice_between(before, after));
  // Counting the changed lines of both texts costs more than counting `after` once.
  if (lines.removed + lines.inserted >= after.size()) return tex_word_count(after);
  // Example: 120 words before, where the replaced lines held 5 and their new text holds 7, gives
  // 122.
  return before_words - tex_word_count(before.substr(lines.pos, lines.removed)) +
         tex_word_count(after.substr(lines.pos, lines.inserted));
}

}  // namespace corvel
