#pragma once

#include <array>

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

// Adds every face at `scale` pixels per point and rasterises the atlas. Touches no ImGui
// context, so it can run on a worker thread while the window is being made.
bool build_font_atlas(ImFontAtlas& atlas, float scale, GlyphSet glyphs = GlyphSet::Full);

// The face of the current context's atlas nearest to a size; falls back to the default font
// when the atlas was not built by build_font_atlas.
ImFont* text_font(float size, bool strong = false);
ImFont* mono_font(float size);

// Makes the regular text face at the default size the context's default font.
void use_default_font();

}  // namespace corvel::ui
