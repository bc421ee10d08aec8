#pragma once

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct ImFont;
struct ImFontAtlas;

namespace corvel::ui {

// Every text size the panels use, in points; each comes in regular and strong.
inline constexpr std::array<float, 11> kTextSizes = {10.0F, 10.5F, 11.0F, 11.5F, 12.0F, 12.5F,
                                                     13.0F, 14.0F, 15.0F, 16.0F, 18.0F};
// Code, logs and the editors.
inline constexpr std::array<float, 3> kMonoSizes = {10.5F, 11.5F, 12.0F};
inline constexpr float kDefaultTextSize = 12.0F;

// Which characters the faces cover. Essential (Latin-1 and punctuation) is quick enough to be
// ready with the window; Full adds Latin Extended, Greek, Cyrillic, arrows and mathematical
// operators and replaces it right after the first frame.
enum class GlyphSet { Essential, Full };

// An installed face that lends every face of the atlas the glyphs of `code_points` (characters
// the embedded faces lack), read into memory by the caller. A colour face (emoji) lends
// pictures, which make the atlas an RGBA one (TexPixelsUseColors).
struct FallbackFont {
  std::shared_ptr<const std::string> data;
  int index = 0;  // the face within a font collection
  std::vector<char32_t> code_points;
  bool colour = false;
};

// What every face draws for a character it has no glyph for: an empty box, never a "?" that
// reads as text. A control character no text shows, so the lookup tables stay short.
inline constexpr char32_t kMissingGlyph = 0x0001;

// Adds every face at `scale` pixels per point, with the fallback glyphs merged in, and
// rasterises the atlas. Touches no ImGui context, so it can run on a worker thread.
bool build_font_atlas(ImFontAtlas& atlas, float scale, GlyphSet glyphs = GlyphSet::Full,
                      std::span<const FallbackFont> fallbacks = {});

// The face of the current context's atlas nearest to a size; falls back to the default font
// when the atlas was not built by build_font_atlas.
ImFont* text_font(float size, bool strong = false);
ImFont* mono_font(float size);

// Makes the regular text face at the default size the context's default font.
void use_default_font();

}  // namespace corvel::ui
