#include "ui/wrap_layout.hpp"

#include <algorithm>

#include <imgui.h>

#include "text/utf8.hpp"

namespace corvel::ui {

float char_advance(const ImFont& font, char32_t code_point) {
  // ImGui skips carriage returns when drawing, and its characters stop at its ImWchar range.
  if (code_point == U'\r') return 0.0F;
  if (code_point > IM_UNICODE_CODEPOINT_MAX) code_point = IM_UNICODE_CODEPOINT_INVALID;
  return font.GetCharAdvance(static_cast<ImWchar>(code_point));
}

std::vector<WrappedLine> wrap_lines(std::string_view text, float width, const ImFont& font) {
  std::vector<WrappedLine> lines;
  std::size_t begin = 0;
  float x = 0.0F;
  // Where the line may break: just after the last run of blanks, and the width up to there.
  std::size_t break_at = 0;
  float x_at_break = 0.0F;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const utf8::Decoded step = utf8::decode(text, pos);
    if (step.code_point == U'\n') {
      lines.push_back({begin, pos});
      begin = pos + 1;
      pos = begin;
      x = 0.0F;
      break_at = begin;
      continue;
    }
    const float advance = char_advance(font, step.code_point);
    if (step.code_point == U' ' || step.code_point == U'\t') {
      // Blanks hang past the edge rather than start a line.
      x += advance;
      pos += step.length;
      break_at = pos;
      x_at_break = x;
      continue;
    }
    if (x + advance > width && pos > begin) {
      if (break_at > begin) {
        lines.push_back({begin, break_at});
        begin = break_at;
        x -= x_at_break;
      } else {
        // A word longer than the line breaks between characters.
        lines.push_back({begin, pos});
        begin = pos;
        x = 0.0F;
      }
      break_at = begin;
      continue;  // the rest of the word may still be too long for the new line
    }
    x += advance;
    pos += step.length;
  }
  lines.push_back({begin, text.size()});
  return lines;
}

void rewrap_edit(std::vector<WrappedLine>& lines, std::string_view text, std::size_t begin,
                 std::size_t removed, std::size_t inserted, float width, const ImFont& font) {
  // The hard line the edit starts in begins at the same place before and after it.
  const std::size_t newline_before =
      begin == 0 ? std::string_view::npos : text.rfind('\n', begin - 1);
  const std::size_t start = newline_before == std::string_view::npos ? 0 : newline_before + 1;
  const std::size_t end = std::min(text.find('\n', begin + inserted), text.size());
  const std::size_t old_end = end + removed - inserted;
  const auto first =
      std::lower_bound(lines.begin(), lines.end(), start,
                       [](const WrappedLine& line, std::size_t at) { return line.begin < at; });
  const auto last =
      std::upper_bound(first, lines.end(), old_end,
                       [](std::size_t at, const WrappedLine& line) { return at < line.begin; });
  for (auto line = last; line != lines.end(); ++line) {
    line->begin = line->begin + inserted - removed;
    line->end = line->end + inserted - removed;
  }
  std::vector<WrappedLine> middle = wrap_lines(text.substr(start, end - start), width, font);
  for (WrappedLine& line : middle) {
    line.begin += start;
    line.end += start;
  }
  const auto at = lines.erase(first, last);
  lines.insert(at, middle.begin(), middle.end());
}

float x_of(std::string_view text, const WrappedLine& line, std::size_t pos, const ImFont& font) {
  float x = 0.0F;
  for (std::size_t at = line.begin; at < pos && at < line.end;) {
    const utf8::Decoded step = utf8::decode(text, at);
    x += char_advance(font, step.code_point);
    at += step.length;
  }
  return x;
}

std::size_t offset_at_x(std::string_view text, const WrappedLine& line, float x,
                        const ImFont& font) {
  float left = 0.0F;
  for (std::size_t at = line.begin; at < line.end;) {
    const utf8::Decoded step = utf8::decode(text, at);
    const float advance = char_advance(font, step.code_point);
    if (x < left + advance * 0.5F) return at;
    left += advance;
    at += step.length;
  }
  return line.end;
}

}  // namespace corvel::ui
