/*
 * Lays out diff runs word by word as wrapping text, drawing straight to the window's draw list
 * rather than through widgets, then reserves the space used with a Dummy item. piece_end splits
 * each run into words with their trailing blanks, or single line breaks. Each piece is measured,
 * wrapped, drawn in its mark's colour, underlined or struck through, and hit-tested against the
 * mouse. The hunk of the piece under a click this frame is returned.
 */
#include "ui/marked_text.hpp"

#include <algorithm>
#include <string>

#include <imgui.h>

#include "ui/fonts.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"

namespace corvel::ui {
namespace {

const ImVec4 kInserted = rgb(21, 122, 88);
const ImVec4 kDeleted = rgb(200, 50, 50);
const ImVec4 kDeclined = rgb(150, 158, 152);
const ImVec4 kCurrentBand = rgb(255, 243, 205);

ImVec4 colour_of(Mark mark) {
  switch (mark) {
    case Mark::Inserted:
      return kInserted;
    case Mark::Deleted:
      return kDeleted;
    case Mark::Declined:
      return kDeclined;
    case Mark::Plain:
      break;
  }
  return kText;
}

// The suffix keeps the recorded names of equal text under different marks apart.
const char* record_suffix(Mark mark) {
  switch (mark) {
    case Mark::Inserted:
      return "##inserted";
    case Mark::Deleted:
      return "##deleted";
    case Mark::Declined:
      return "##declined";
    case Mark::Plain:
      break;
  }
  return "##plain";
}

// The next piece to place: a word with the blanks after it, or one line break.
std::size_t piece_end(std::string_view text, std::size_t pos) {
  // A line break is always a piece on its own, one byte long.
  if (text[pos] == '\n') return pos + 1;
  std::size_t end = pos;
  while (end < text.size() && text[end] != ' ' && text[end] != '\n') ++end;
  while (end < text.size() && text[end] == ' ') ++end;
  // Every piece is at least one byte, so the caller's loop always moves forward; for " a" at 0 the
  // first loop stops at once and the blanks alone make the piece " ".
  return std::max(end, pos + 1);
}

}  // namespace

std::optional<std::size_t> marked_text(const std::vector<MarkedRun>& runs, float size,
                                       std::optional<std::size_t> current, bool scroll_to_current) {
  ImFont* font = text_font(size);
  const float line_height = font->FontSize * 1.35F;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  // At least four em wide, so a narrow or collapsed region still lays text out instead of breaking
  // after every word.
  const float width = std::max(ImGui::GetContentRegionAvail().x, font->FontSize * 4.0F);
  // Sampled once, so every piece tests the same click.
  const bool clicked_now = ImGui::IsMouseClicked(0) && ImGui::IsWindowHovered();
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  std::optional<std::size_t> clicked;
  float x = 0.0F;
  float y = 0.0F;
  for (const MarkedRun& run : runs) {
    const ImU32 colour = ImGui::GetColorU32(colour_of(run.mark));
    // Needs current to be set; an unchanged run, which has no hunk, never matches it.
    const bool on_band = current && run.hunk == current;
    // Each marked run is recorded once, at its first drawn piece, even when it wraps over several
    // lines.
    bool recorded = false;
    for (std::size_t pos = 0; pos < run.text.size();) {
      const std::size_t end = piece_end(run.text, pos);
      const std::string_view piece = run.text.substr(pos, end - pos);
      pos = end;
      if (piece == "\n") {
        // An inserted or deleted line break still shows, as a pilcrow.
        if (run.mark != Mark::Plain) {
          const char* pilcrow = "\xC2\xB6";
          draw->AddText(font, font->FontSize, ImVec2(origin.x + x, origin.y + y), colour, pilcrow);
        }
        x = 0.0F;
        y += line_height;
        continue;
      }
      const float w =
          font->CalcTextSizeA(font->FontSize, 1e9F, 0.0F, piece.data(), piece.data() + piece.size())
              .x;
      // A piece that would pass the width goes to a new line, except at the start of a line, where
      // it stays and overflows so that no line is left empty.
      if (x > 0.0F && x + w > width) {
        x = 0.0F;
        y += line_height;
      }
      const ImVec2 min(origin.x + x, origin.y + y);
      const ImVec2 max(min.x + w, min.y + line_height);
      if (on_band) {
        draw->AddRectFilled(min, max, ImGui::GetColorU32(kCurrentBand));
        if (scroll_to_current) {
          // Only the first banded piece scrolls; clearing the flag keeps later pieces of the hunk
          // from moving the view again, and 0.35 places the piece a little above the middle.
          ImGui::SetScrollFromPosY(min.y - ImGui::GetWindowPos().y, 0.35F);
          scroll_to_current = false;
        }
      }
      draw->AddText(font, font->FontSize, min, colour, piece.data(), piece.data() + piece.size());
      // The marks leave out the blanks at the piece's end.
      const std::size_t inked = piece.find_last_not_of(' ') + 1;
      const float ink =
          font->CalcTextSizeA(font->FontSize, 1e9F, 0.0F, piece.data(), piece.data() + inked).x;
      if (run.mark == Mark::Inserted) {
        const float under = min.y + font->FontSize + 1.0F;
        draw->AddLine(ImVec2(min.x, under), ImVec2(min.x + ink, under), colour, 1.0F);
      } else if (run.mark == Mark::Deleted || run.mark == Mark::Declined) {
        const float middle = min.y + font->FontSize * 0.55F;
        draw->AddLine(ImVec2(min.x, middle), ImVec2(min.x + ink, middle), colour, 1.0F);
      }
      if (run.mark != Mark::Plain && !recorded) {
        record_item(std::string(run.text) + record_suffix(run.mark), min, max);
        recorded = true;
      }
      // Only pieces of runs that belong to a hunk can be clicked.
      if (clicked_now && run.hunk && mouse.x >= min.x && mouse.x < max.x && mouse.y >= min.y &&
          mouse.y < max.y) {
        clicked = run.hunk;
      }
      x += w;
    }
  }
  // Reserves the drawn height, last line included, so the window scrolls over the text and the
  // next item goes below it.
  ImGui::Dummy(ImVec2(width, y + line_height));
  return clicked;
}

}  // namespace corvel::ui
