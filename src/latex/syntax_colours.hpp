#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Colour roles of LaTeX and BibTeX source, one line at a time. A line is coloured from the state
// the previous line ended in (an open math display, an unfinished BibTeX value), so an editor can
// keep each line's result and recolour only the lines an edit touched.
namespace corvel {

enum class SyntaxLanguage : std::uint8_t { Latex, Bibtex };

enum class SyntaxRole : std::uint8_t {
  Plain,
  Command,      // \section, \textbf, \\ ...
  Keyword,      // \begin and \end
  Environment,  // the name in \begin{...} and \end{...}
  Comment,      // from an unescaped % to the line's end
  Math,         // $...$, $$...$$, \(...\), \[...\] and math environments, delimiters included
  Bracket,      // { } [ ]
  Key,          // citation keys and label names; a BibTeX entry's key
  EntryType,    // @article
  FieldName,    // title =
  FieldValue,   // {...}, "..." or a bare word after a field's =
};

// Bytes [begin, end) of one line in one role. Plain text has no span.
struct SyntaxSpan {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  SyntaxRole role = SyntaxRole::Plain;
  bool operator==(const SyntaxSpan&) const = default;
};

// What a line hands to the next.
struct SyntaxState {
  // LaTeX: which math is open (see syntax_colours.cpp), and for a math environment which one.
  std::uint8_t math = 0;
  std::uint8_t environment = 0;
  // BibTeX: where in an entry the line ended, the brace depth of an open value, and whether a
  // quoted value is open.
  std::uint8_t bib_part = 0;
  bool quoted = false;
  std::uint16_t depth = 0;
  bool operator==(const SyntaxState&) const = default;
};

// Appends the spans of `line` (without its line feed) to `spans`, in order and not overlapping,
// and returns the state at its end.
SyntaxState colour_line(SyntaxLanguage language, std::string_view line, SyntaxState entry,
                        std::vector<SyntaxSpan>& spans);

// Keeps the spans of every line of one text and recolours only what an edit made stale: the
// lines it touched, and the lines after them while their entry state differs from before.
class SyntaxColourCache {
 public:
  explicit SyntaxColourCache(SyntaxLanguage language) : language_(language) {}

  SyntaxLanguage language() const { return language_; }
  // Forgets everything (another text).
  void clear();
  // Lines [first, first + removed) were replaced by `inserted` lines.
  void edit(std::size_t first, std::size_t removed, std::size_t inserted);
  // The spans of line `index`; `line_text(i)` gives the text of line i for any i up to index.
  template <typename LineText>
  const std::vector<SyntaxSpan>& spans(std::size_t index, LineText&& line_text);
  // How many lines were coloured so far (to see that an edit recolours little).
  std::size_t lines_coloured() const { return lines_coloured_; }

 private:
  struct Line {
    SyntaxState entry;
    SyntaxState exit;
    std::vector<SyntaxSpan> spans;
    bool valid = false;
  };
  SyntaxLanguage language_;
  std::vector<Line> lines_;
  // Every line before this one is up to date.
  std::size_t checked_ = 0;
  std::size_t lines_coloured_ = 0;
};

template <typename LineText>
const std::vector<SyntaxSpan>& SyntaxColourCache::spans(std::size_t index, LineText&& line_text) {
  if (lines_.size() <= index) lines_.resize(index + 1);
  SyntaxState state = checked_ == 0 ? SyntaxState{} : lines_[checked_ - 1].exit;
  for (; checked_ <= index; ++checked_) {
    Line& line = lines_[checked_];
    if (!line.valid || line.entry != state) {
      line.spans.clear();
      line.entry = state;
      line.exit = colour_line(language_, line_text(checked_), state, line.spans);
      line.valid = true;
      ++lines_coloured_;
    }
    state = line.exit;
  }
  return lines_[index].spans;
}

}  // namespace corvel
