// Emoji pictures from a colour face: drawn at the text's size and placed into the atlas in
// colour. Runs on both legs: the Windows build's FreeType must read the face's PNG pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <imgui.h>

#include "platform/files.hpp"
#include "ui/colour_glyphs.hpp"
#include "ui/fonts.hpp"

namespace corvel {
namespace {

// Debian's fonts-noto-color-emoji: PNG pictures 136 pixels tall (CBDT). Wine sees it under Z:.
#ifdef _WIN32
constexpr const char* kEmojiFace = "Z:/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
#else
constexpr const char* kEmojiFace = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
#endif

std::shared_ptr<const std::string> emoji_face() {
  auto data = platform::read_file(kEmojiFace);
  if (!data) return nullptr;
  return std::make_shared<const std::string>(std::move(*data));
}

bool coloured(std::uint32_t p) {
  const int r = static_cast<int>(p & 0xFF), g = static_cast<int>((p >> 8) & 0xFF),
            b = static_cast<int>((p >> 16) & 0xFF);
  return (p >> 24) >= 128 && std::max({r, g, b}) - std::min({r, g, b}) > 60;
}

TEST(ColourGlyphs, PicturesAreScaledToTheTextSize) {
  const auto face = emoji_face();
  ASSERT_NE(face, nullptr) << kEmojiFace;
  // A character the face lacks is left out.
  const std::vector<char32_t> wanted = {0x1F600, 0x1F389, U'q'};
  for (const float pixels : {13.0F, 16.0F, 24.0F}) {
    SCOPED_TRACE(pixels);
    const std::vector<ui::ColourGlyph> glyphs = ui::draw_colour_glyphs(*face, 0, wanted, pixels);
    ASSERT_EQ(glyphs.size(), 2U);
    for (const ui::ColourGlyph& glyph : glyphs) {
      EXPECT_TRUE(glyph.coloured);
      EXPECT_GE(glyph.width, pixels * 0.8F);
      EXPECT_LE(glyph.width, pixels * 1.5F);
      EXPECT_LE(glyph.height, pixels * 1.5F);
      EXPECT_NEAR(glyph.advance, static_cast<float>(glyph.width), 2.0F);
      EXPECT_GT(glyph.top, 0);
      ASSERT_EQ(glyph.pixels.size(), static_cast<std::size_t>(glyph.width) * glyph.height);
      const auto count = std::ranges::count_if(glyph.pixels, coloured);
      EXPECT_GT(count, static_cast<long>(glyph.pixels.size() / 3));
    }
  }
}

TEST(ColourGlyphs, AnAtlasWithPicturesIsRgba) {
  const auto face = emoji_face();
  ASSERT_NE(face, nullptr) << kEmojiFace;
  const std::vector<ui::FallbackFont> fallbacks = {{face, 0, {0x1F600}, true}};
  ImFontAtlas atlas;
  ASSERT_TRUE(ui::build_font_atlas(atlas, 1.0F, ui::GlyphSet::Essential, fallbacks));
  EXPECT_TRUE(atlas.TexPixelsUseColors);
  EXPECT_EQ(atlas.TexPixelsAlpha8, nullptr);
  ASSERT_NE(atlas.TexPixelsRGBA32, nullptr);
  for (const ImFont* font : atlas.Fonts) {
    const ImFontGlyph* glyph = font->FindGlyphNoFallback(static_cast<ImWchar>(0x1F600));
    ASSERT_NE(glyph, nullptr);
    EXPECT_TRUE(glyph->Colored);
    const int x = static_cast<int>((glyph->U0 + glyph->U1) / 2 * atlas.TexWidth);
    const int y = static_cast<int>((glyph->V0 + glyph->V1) / 2 * atlas.TexHeight);
    // The middle of the face is yellow.
    EXPECT_TRUE(coloured(atlas.TexPixelsRGBA32[y * atlas.TexWidth + x]));
  }
  // The missing-glyph box survives the change to RGBA: white on its edge.
  const ImFontGlyph* box = atlas.Fonts[0]->FallbackGlyph;
  ASSERT_NE(box, nullptr);
  const int x = static_cast<int>(box->U0 * atlas.TexWidth + 0.5F);
  const int y = static_cast<int>(box->V0 * atlas.TexHeight + 0.5F);
  EXPECT_EQ(atlas.TexPixelsRGBA32[y * atlas.TexWidth + x], 0xFFFFFFFFU);
}

}  // namespace
}  // namespace corvel
