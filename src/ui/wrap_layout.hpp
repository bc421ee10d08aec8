#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

struct ImFont;

namespace corvel::ui {

// One visual line: bytes [begin, end) of the text, without the newline that may follow. A line
// broken by wrapping ends where the next begins; blanks before such a break stay on the line
// (they may reach past the width, invisibly).
struct WrappedLine {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool operator==(const WrappedLine&) const = default;
};

// The width of one character in `font` at its own size, as ImGui draws it.
float char_advance(const ImFont& font, char32_t code_point);

// Breaks UTF-8 text into visual lines no wider than `width` pixels: after blanks where possible,
// between characters inside a word longer than the line, and always at newlines. Every line
// holds at least one character unless it is empty; empty text is one empty line.
std::vector<WrappedLine> wrap_lines(std::string_view text, float width, const ImFont& font);

// Brings `lines`, the layout of a text before an edit, up to date with `text` after it: bytes
// [begin, begin + removed) were replaced by `inserted` bytes. Only the hard lines the edit
// touched are wrapped again; the result equals wrap_lines on the new text.
void rewrap_edit(std::vector<WrappedLine>& lines, std::string_view text, std::size_t begin,
                 std::size_t removed, std::size_t inserted, float width, const ImFont& font);

// How far from the line's left edge the character at `pos` (within the line) starts.
float x_of(std::string_view text, const WrappedLine& line, std::size_t pos, const ImFont& font);

// The character boundary in the line nearest to `x` pixels from its left edge.
std::size_t offset_at_x(std::string_view text, const WrappedLine& line, float x,
                        const ImFont& font);

}  // namespace corvel::ui
