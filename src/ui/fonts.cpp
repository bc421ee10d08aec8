#include "ui/fonts.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>

#include <imgui.h>
#include <imgui_freetype.h>

#include "ui/colour_glyphs.hpp"

// Characters beyond U+FFFF (most emoji, rare ideographs, mathematical letters) need the toolkit
// built with 32-bit characters (cmake/imgui/CMakeLists.txt).
static_assert(sizeof(ImWchar) == 4, "Dear ImGui must be built with IMGUI_USE_WCHAR32");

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
// without a glyph is drawn as the missing-glyph box.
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

// Glyph ranges (pairs, then 0) covering exactly these code points.
std::vector<ImWchar> ranges_of(std::vector<char32_t> code_points) {
  std::sort(code_points.begin(), code_points.end());
  std::vector<ImWchar> ranges;
  for (const char32_t c : code_points) {
    if (c == 0 || c > 0x10FFFF) continue;
    const auto wide = static_cast<ImWchar>(c);
    if (!ranges.empty() && (ranges.back() == wide || ranges.back() + 1 == wide)) {
      ranges.back() = wide;
    } else {
      ranges.push_back(wide);
      ranges.push_back(wide);
    }
  }
  ranges.push_back(0);
  return ranges;
}

void add_fallbacks(ImFontAtlas& atlas, float pixels, std::span<const FallbackFont> fallbacks,
                   const std::vector<std::vector<ImWchar>>& ranges) {
  for (std::size_t i = 0; i < fallbacks.size(); ++i) {
    const FallbackFont& fallback = fallbacks[i];
    if (!fallback.data || fallback.colour || ranges[i].size() < 3) continue;
    ImFontConfig config;
    config.MergeMode = true;
    config.FontDataOwnedByAtlas = false;
    config.FontNo = fallback.index;
    config.OversampleH = 1;
    config.OversampleV = 1;
    config.PixelSnapH = true;
    atlas.AddFontFromMemoryTTF(const_cast<char*>(fallback.data->data()),
                               static_cast<int>(fallback.data->size()), pixels, &config,
                               ranges[i].data());
  }
}

// The outline of the missing-glyph box, as wide as a narrow letter and as tall as a capital.
struct BoxRect {
  int id;
  ImFont* font;
};

void reserve_missing_box(ImFontAtlas& atlas, ImFont* font, float pixels,
                         std::vector<BoxRect>& boxes) {
  const int width = std::max(3, static_cast<int>(std::lround(pixels * 0.5F)));
  const int height = std::max(4, static_cast<int>(std::lround(pixels * 0.7F)));
  const int id = atlas.AddCustomRectFontGlyph(font, static_cast<ImWchar>(kMissingGlyph), width,
                                              height, static_cast<float>(width) + pixels * 0.15F,
                                              ImVec2(pixels * 0.07F, 0.0F));
  boxes.push_back({id, font});
}

// Draws each box into the atlas and makes it the face's fallback, in place of the first of
// U+FFFD, "?" and " " that the toolkit chose.
void install_missing_boxes(ImFontAtlas& atlas, const std::vector<BoxRect>& boxes) {
  unsigned char* pixels = nullptr;
  int tex_width = 0;
  int tex_height = 0;
  atlas.GetTexDataAsAlpha8(&pixels, &tex_width, &tex_height);
  for (const BoxRect& box : boxes) {
    const ImFontAtlasCustomRect* rect = atlas.GetCustomRectByIndex(box.id);
    if (pixels != nullptr) {
      for (int y = 0; y < rect->Height; ++y) {
        for (int x = 0; x < rect->Width; ++x) {
          const bool edge = x == 0 || y == 0 || x == rect->Width - 1 || y == rect->Height - 1;
          pixels[(rect->Y + y) * tex_width + rect->X + x] = edge ? 0xFF : 0x00;
        }
      }
    }
    ImFont* font = box.font;
    auto* glyph =
        const_cast<ImFontGlyph*>(font->FindGlyphNoFallback(static_cast<ImWchar>(kMissingGlyph)));
    if (glyph == nullptr) continue;
    // Standing on the baseline like a letter.
    const float height = glyph->Y1 - glyph->Y0;
    glyph->Y1 = std::round(font->Ascent);
    glyph->Y0 = glyph->Y1 - height;
    font->FallbackGlyph = glyph;
    font->FallbackChar = static_cast<ImWchar>(kMissingGlyph);
    font->FallbackAdvanceX = glyph->AdvanceX;
    for (int c = 0; c < font->IndexLookup.Size; ++c) {
      if (font->IndexLookup[c] == static_cast<ImWchar>(-1))
        font->IndexAdvanceX[c] = glyph->AdvanceX;
    }
  }
}

// Pictures from colour faces, drawn once per pixel size (the regular and strong faces of a size
// share them), each placed into the atlas once per face.
class ColourPictures {
 public:
  explicit ColourPictures(std::span<const FallbackFont> fallbacks) : fallbacks_(fallbacks) {}

  bool any() const {
    return std::ranges::any_of(fallbacks_, [](const FallbackFont& f) { return f.colour; });
  }

  void reserve(ImFontAtlas& atlas, ImFont* font, float pixels) {
    for (const ColourGlyph& glyph : drawn_at(pixels)) {
      const int id = atlas.AddCustomRectFontGlyph(font, static_cast<ImWchar>(glyph.code_point),
                                                  glyph.width, glyph.height, glyph.advance,
                                                  ImVec2(static_cast<float>(glyph.left), 0.0F));
      placed_.push_back({id, font, &glyph});
    }
  }

  // After the atlas is built: the texture becomes RGBA, the pictures are copied in and each
  // glyph stands on the baseline.
  void install(ImFontAtlas& atlas) {
    if (placed_.empty()) return;
    unsigned char* bytes = nullptr;
    int tex_width = 0;
    int tex_height = 0;
    atlas.GetTexDataAsRGBA32(&bytes, &tex_width, &tex_height);
    if (bytes == nullptr) return;
    // The one-channel copy is not needed once the RGBA one exists.
    IM_FREE(atlas.TexPixelsAlpha8);
    atlas.TexPixelsAlpha8 = nullptr;
    atlas.TexPixelsUseColors = true;
    auto* pixels = reinterpret_cast<std::uint32_t*>(bytes);
    for (const Placed& placed : placed_) {
      const ImFontAtlasCustomRect* rect = atlas.GetCustomRectByIndex(placed.id);
      const ColourGlyph& picture = *placed.glyph;
      for (int y = 0; y < picture.height; ++y) {
        std::copy_n(picture.pixels.begin() + static_cast<std::ptrdiff_t>(y) * picture.width,
                    picture.width, pixels + (rect->Y + y) * tex_width + rect->X);
      }
      auto* glyph = const_cast<ImFontGlyph*>(
          placed.font->FindGlyphNoFallback(static_cast<ImWchar>(picture.code_point)));
      if (glyph == nullptr) continue;
      glyph->Y0 = std::round(placed.font->Ascent) - static_cast<float>(picture.top);
      glyph->Y1 = glyph->Y0 + static_cast<float>(picture.height);
      glyph->Colored = picture.coloured ? 1U : 0U;
    }
  }

 private:
  struct Placed {
    int id;
    ImFont* font;
    const ColourGlyph* glyph;
  };

  const std::vector<ColourGlyph>& drawn_at(float pixels) {
    auto [at, added] = drawn_.try_emplace(pixels);
    if (added) {
      for (const FallbackFont& fallback : fallbacks_) {
        if (!fallback.colour || !fallback.data) continue;
        std::vector<ColourGlyph> glyphs =
            draw_colour_glyphs(*fallback.data, fallback.index, fallback.code_points, pixels);
        at->second.insert(at->second.end(), std::make_move_iterator(glyphs.begin()),
                          std::make_move_iterator(glyphs.end()));
      }
    }
    return at->second;
  }

  std::span<const FallbackFont> fallbacks_;
  std::map<float, std::vector<ColourGlyph>> drawn_;
  std::vector<Placed> placed_;
};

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

bool build_font_atlas(ImFontAtlas& atlas, float scale, GlyphSet glyphs,
                      std::span<const FallbackFont> fallbacks) {
  const ImWchar* ranges = glyphs == GlyphSet::Full ? kFullRanges : kEssentialRanges;
  atlas.Clear();
  atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  atlas.FontBuilderFlags = 0;
  atlas.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
  atlas.TexGlyphPadding = 1;
  // The toolkit reads the ranges when it builds, so they live until then.
  std::vector<std::vector<ImWchar>> fallback_ranges;
  fallback_ranges.reserve(fallbacks.size());
  for (const FallbackFont& fallback : fallbacks) {
    fallback_ranges.push_back(ranges_of(fallback.code_points));
  }
  std::vector<BoxRect> boxes;
  ColourPictures pictures(fallbacks);
  const auto add = [&](const unsigned char* data, std::size_t size, float points) {
    const float pixels = points * scale;
    ImFont* font = add_face(atlas, data, size, pixels, ranges);
    add_fallbacks(atlas, pixels, fallbacks, fallback_ranges);
    reserve_missing_box(atlas, font, pixels, boxes);
    if (pictures.any()) pictures.reserve(atlas, font, pixels);
  };
  for (float size : kTextSizes) add(font_inter_regular, font_inter_regular_size, size);
  for (float size : kTextSizes) add(font_inter_semibold, font_inter_semibold_size, size);
  for (float size : kMonoSizes) {
    add(font_jetbrains_mono_regular, font_jetbrains_mono_regular_size, size);
  }
  if (!atlas.Build()) return false;
  install_missing_boxes(atlas, boxes);
  pictures.install(atlas);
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
