#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace corvel::ui {

// One character of a colour face drawn at a text size: straight-alpha RGBA pixels in the
// toolkit's order (IM_COL32), with the pen's advance and where the picture stands from the pen
// and the baseline.
struct ColourGlyph {
  char32_t code_point = 0;
  int width = 0;
  int height = 0;
  float advance = 0.0F;
  int left = 0;  // from the pen to the picture's left edge
  int top = 0;   // from the baseline up to the picture's top edge
  // Whether the face gave colours; otherwise the pixels are white and the text colour applies.
  bool coloured = false;
  std::vector<std::uint32_t> pixels;
};

// Draws the characters of face `index` in `data` (a font file in memory) at `pixels` pixels per
// em. A face of fixed-size pictures (Noto Color Emoji: PNG pictures, CBDT) is drawn at its
// nearest size and scaled to the text size. A face of coloured layers (Segoe UI Emoji: COLR) is
// drawn at the text size: FreeType 2.12 blends the layers of the COLR version 0 table into one
// picture; a character with only a version 1 paint comes as its plain outline (white, drawn in
// the text colour). Characters the face lacks are left out. Touches no toolkit state, so it can
// run on a worker thread.
std::vector<ColourGlyph> draw_colour_glyphs(std::string_view data, int index,
                                            std::span<const char32_t> code_points, float pixels);

}  // namespace corvel::ui
