#include "ui/fonts.hpp"

#include <cmath>
#include <cstddef>

#include <imgui.h>
#include <imgui_freetype.h>

extern const unsigned char font_inter_regular[];
extern const std::size_t font_inter_regular_size;
extern const unsigned char font_inter_semibold[];
extern const std::size_t font_inter_semibold_size;
extern const unsigned char font_jetbrains_mono_regular[];
extern const std::size_t font_jetbrains_mono_regular_size;

namespace corvel::ui {
namespace {

// What researchers type: Latin with its extensions, Greek, Cyrillic, general punctuation,
// arrows and mathematical operators. No replacement character: a face's lookup tables run up to
// its highest code point, and U+FFFD would make each of them 64 K entries long. A character
// without a glyph is drawn as "?".
constexpr ImWchar kEssentialRanges[] = {
    0x0020, 0x00FF,  // Basic Latin and Latin-1
    0x2000, 0x206F,  // General Punctuation
    0x20AC, 0x20AC,  // Euro sign
    0,
};

constexpr ImWchar kFullRanges[] = {
    0x0020, 0x024F,  // Basic Latin, Latin-1, Latin Extended-A and -B
    0x0370, 0x03FF,  // Greek and Coptic
    0x0400, 0x04FF,  // Cyrillic
    0x2000, 0x206F,  // General Punctuation
    0x20AC, 0x20AC,  // Euro sign
    0x2190, 0x21FF,  // Arrows
    0x2200, 0x22FF,  // Mathematical Operators
    0,
};

constexpr std::size_t kTextCount = kTextSizes.size();
constexpr std::size_t kExpectedFonts = 2 * kTextCount + kMonoSizes.size();

ImFont* add_face(ImFontAtlas& atlas, const unsigned char* data, std::size_t size, float pixels,
                 const ImWchar* ranges) {
  ImFontConfig config;
  // The embedded bytes live for the whole run; the atlas copies them and must not free ours.
  config.FontDataOwnedByAtlas = false;
  config.OversampleH = 1;
  config.OversampleV = 1;
  config.PixelSnapH = true;
  return atlas.AddFontFromMemoryTTF(const_cast<unsigned char*>(data), static_cast<int>(size),
                                    pixels, &config, ranges);
}

template <std::size_t N>
std::size_t nearest(const std::array<float, N>& sizes, float size) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < N; ++i) {
    if (std::fabs(sizes[i] - size) < std::fabs(sizes[best] - size)) best = i;
  }
  return best;
}

ImFont* font_at(std::size_t index) {
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  if (atlas == nullptr || static_cast<std::size_t>(atlas->Fonts.Size) != kExpectedFonts) {
    return ImGui::GetFont();
  }
  return atlas->Fonts[static_cast<int>(index)];
}

}  // namespace

bool build_font_atlas(ImFontAtlas& atlas, float scale, GlyphSet glyphs) {
  const ImWchar* ranges = glyphs == GlyphSet::Full ? kFullRanges : kEssentialRanges;
  atlas.Clear();
  atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  atlas.FontBuilderFlags = 0;
  atlas.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
  atlas.TexGlyphPadding = 1;
  for (float size : kTextSizes) {
    add_face(atlas, font_inter_regular, font_inter_regular_size, size * scale, ranges);
  }
  for (float size : kTextSizes) {
    add_face(atlas, font_inter_semibold, font_inter_semibold_size, size * scale, ranges);
  }
  for (float size : kMonoSizes) {
    add_face(atlas, font_jetbrains_mono_regular, font_jetbrains_mono_regular_size, size * scale,
             ranges);
  }
  if (!atlas.Build()) return false;
  // The atlas keeps its own copy of every face's font file for rebuilding, several megabytes
  // that are never read again: each build makes a new atlas.
  atlas.ClearInputData();
  return true;
}

ImFont* text_font(float size, bool strong) {
  return font_at((strong ? kTextCount : 0) + nearest(kTextSizes, size));
}

ImFont* mono_font(float size) {
  return font_at(2 * kTextCount + nearest(kMonoSizes, size));
}

void use_default_font() {
  ImGui::GetIO().FontDefault = text_font(kDefaultTextSize);
}

}  // namespace corvel::ui
