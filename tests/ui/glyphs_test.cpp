#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <imgui.h>

#include "text/utf8.hpp"
#include "ui/fonts.hpp"
#include "ui/glyph_fallback.hpp"
#include "ui/headless.hpp"
#include "workspace_support.hpp"

namespace corvel {
namespace {

using testing::workspace_app;

constexpr const char* kChinese = "睡眠与注意力的研究";
constexpr const char* kJapanese = "睡眠の研究とカタカナ";
constexpr const char* kArabic = "النوم والانتباه";
// An unassigned code point: no font draws it.
constexpr char32_t kNowhere = 0x0378;

std::unique_ptr<ImFontAtlas> built_with_fallbacks(ui::GlyphFallback& glyphs, const CorvelApp& app) {
  glyphs.note(app, ui::headless_font_atlas());
  glyphs.wait();
  return glyphs.take_built();
}

// What a face draws for each character of a text: a glyph of its own, or the fallback.
bool draws_all(const ImFont& font, std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const utf8::Decoded decoded = utf8::decode(text, pos);
    pos += decoded.length;
    if (decoded.code_point == ' ') continue;
    const ImFontGlyph* glyph = font.FindGlyph(static_cast<ImWchar>(decoded.code_point));
    if (glyph == nullptr || glyph == font.FallbackGlyph) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(decoded.code_point);
      return false;
    }
  }
  return true;
}

TEST(GlyphFallback, ChineseJapaneseAndArabicComeFromInstalledFonts) {
  CorvelApp app = workspace_app();
  app.document.sections[1].content = std::string(kChinese) + "\n" + kJapanese + "\n" + kArabic;
  ui::GlyphFallback glyphs(1.0F);
  const std::unique_ptr<ImFontAtlas> atlas = built_with_fallbacks(glyphs, app);
  ASSERT_NE(atlas, nullptr);
  EXPECT_TRUE(glyphs.uncovered().empty());
  // Every face the window draws with: the editors' monospace one and the proportional ones.
  for (const ImFont* font : atlas->Fonts) {
    EXPECT_TRUE(draws_all(*font, kChinese));
    EXPECT_TRUE(draws_all(*font, kJapanese));
    EXPECT_TRUE(draws_all(*font, kArabic));
  }
  // Only the characters in use were added.
  EXPECT_EQ(atlas->Fonts[0]->FindGlyphNoFallback(static_cast<ImWchar>(U'鬱')), nullptr);

  // Drawn in a real frame of the Draft editor with that atlas.
  ui::HeadlessUi harness(app);
  harness.use_atlas(*atlas);
  app.active_section = 1;
  app.view.editor_view = EditorView::Draft;
  harness.frame();
  EXPECT_NE(harness.find("##draft_editor"), nullptr);

  // Nothing new: no second build.
  glyphs.note(app, *atlas);
  EXPECT_FALSE(glyphs.building());
}

TEST(GlyphFallback, ACharacterNoFontHasIsDrawnAsABox) {
  CorvelApp app = workspace_app();
  std::string text = "x";
  utf8::append(text, kNowhere);
  app.document.title = text;
  ui::GlyphFallback glyphs(1.0F);
  const std::unique_ptr<ImFontAtlas> atlas = built_with_fallbacks(glyphs, app);
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(glyphs.uncovered(), std::vector<char32_t>{kNowhere});
  for (const ImFontAtlas* each : {atlas.get(), &ui::headless_font_atlas()}) {
    for (const ImFont* font : each->Fonts) {
      EXPECT_EQ(font->FallbackChar, static_cast<ImWchar>(ui::kMissingGlyph));
      const ImFontGlyph* glyph = font->FindGlyph(static_cast<ImWchar>(kNowhere));
      ASSERT_NE(glyph, nullptr);
      EXPECT_EQ(glyph, font->FallbackGlyph);
      EXPECT_NE(glyph, font->FindGlyphNoFallback('?'));
      EXPECT_TRUE(glyph->Visible);
      // As wide as it is drawn, not the width of a "?".
      EXPECT_EQ(font->GetCharAdvance(static_cast<ImWchar>(kNowhere)), glyph->AdvanceX);
    }
  }
}

// Pixels of a glyph's picture in an RGBA atlas: how many are opaque, and how many of those are
// coloured rather than white or grey.
struct Inked {
  int opaque = 0;
  int coloured = 0;
};

Inked inked(const ImFontAtlas& atlas, const std::uint32_t* pixels, const ImFontGlyph& glyph) {
  Inked counted;
  const int x0 = static_cast<int>(glyph.U0 * atlas.TexWidth + 0.5F);
  const int x1 = static_cast<int>(glyph.U1 * atlas.TexWidth + 0.5F);
  const int y0 = static_cast<int>(glyph.V0 * atlas.TexHeight + 0.5F);
  const int y1 = static_cast<int>(glyph.V1 * atlas.TexHeight + 0.5F);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const std::uint32_t p = pixels[y * atlas.TexWidth + x];
      const int r = static_cast<int>(p & 0xFF), g = static_cast<int>((p >> 8) & 0xFF),
                b = static_cast<int>((p >> 16) & 0xFF), a = static_cast<int>(p >> 24);
      if (a < 128) continue;
      ++counted.opaque;
      if (std::max({r, g, b}) - std::min({r, g, b}) > 60) ++counted.coloured;
    }
  }
  return counted;
}

// The vertices of the last frame drawn with this glyph's picture.
std::vector<ImDrawVert> vertices_of(const ImFontGlyph& glyph) {
  std::vector<ImDrawVert> found;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int l = 0; data != nullptr && l < data->CmdListsCount; ++l) {
    for (const ImDrawVert& vertex : data->CmdLists[l]->VtxBuffer) {
      if (vertex.uv.x == glyph.U0 && vertex.uv.y == glyph.V0) found.push_back(vertex);
    }
  }
  return found;
}

TEST(GlyphFallback, EmojiArePicturesFromTheColourEmojiFace) {
  // A smiling face and a party popper, both beyond U+FFFF, and a check mark from the Basic
  // Plane (an emoji by default, where a plain heart, U+2764, is text).
  const std::vector<char32_t> emoji = {0x1F600, 0x1F389, 0x2705};
  CorvelApp app = workspace_app();
  std::string text = "Results ";
  for (const char32_t c : emoji) utf8::append(text, c);
  app.document.sections[1].content = text;
  ui::GlyphFallback glyphs(1.0F);
  const std::unique_ptr<ImFontAtlas> atlas = built_with_fallbacks(glyphs, app);
  ASSERT_NE(atlas, nullptr);
  EXPECT_TRUE(glyphs.uncovered().empty());
  ASSERT_TRUE(atlas->TexPixelsUseColors);
  unsigned char* bytes = nullptr;
  int width = 0, height = 0;
  atlas->GetTexDataAsRGBA32(&bytes, &width, &height);
  ASSERT_NE(bytes, nullptr);
  const auto* pixels = reinterpret_cast<const std::uint32_t*>(bytes);
  for (const ImFont* font : atlas->Fonts) {
    for (const char32_t c : emoji) {
      SCOPED_TRACE(::testing::Message() << "U+" << std::hex << static_cast<unsigned>(c) << " at "
                                        << font->FontSize << " px");
      const ImFontGlyph* glyph = font->FindGlyphNoFallback(static_cast<ImWchar>(c));
      ASSERT_NE(glyph, nullptr);
      EXPECT_TRUE(glyph->Colored);
      // The face's large pictures brought down to the text's size, standing in its line.
      EXPECT_GT(glyph->AdvanceX, 0.8F * font->FontSize);
      EXPECT_LT(glyph->AdvanceX, 1.6F * font->FontSize);
      EXPECT_LE(glyph->Y1 - glyph->Y0, 1.4F * font->FontSize);
      EXPECT_GE(glyph->Y0, -2.0F);
      EXPECT_LE(glyph->Y1, font->FontSize * 1.4F);
      // A colour picture, not the grey box or an outline in the text's colour.
      const Inked counted = inked(*atlas, pixels, *glyph);
      EXPECT_GT(counted.opaque, static_cast<int>(font->FontSize * font->FontSize / 4));
      EXPECT_GT(counted.coloured, counted.opaque / 3);
    }
    // Text glyphs keep their white coverage, whatever colour the text is drawn in.
    const Inked letter = inked(*atlas, pixels, *font->FindGlyphNoFallback('R'));
    EXPECT_GT(letter.opaque, 0);
    EXPECT_EQ(letter.coloured, 0);
  }

  // A real frame of the Draft editor draws the picture, untinted by the text colour.
  ui::HeadlessUi harness(app);
  harness.use_atlas(*atlas);
  app.active_section = 1;
  app.view.editor_view = EditorView::Draft;
  harness.frame();
  std::vector<ImDrawVert> drawn;
  for (const ImFont* font : atlas->Fonts) {
    const std::vector<ImDrawVert> found =
        vertices_of(*font->FindGlyphNoFallback(static_cast<ImWchar>(0x1F600)));
    drawn.insert(drawn.end(), found.begin(), found.end());
  }
  ASSERT_FALSE(drawn.empty());
  for (const ImDrawVert& vertex : drawn) EXPECT_EQ(vertex.col & 0x00FFFFFFU, 0x00FFFFFFU);
}

TEST(WideInput, CharactersBeyondTheBasicPlaneArriveIntact) {
  CorvelApp app = workspace_app();
  app.active_section = 0;
  app.view.editor_view = EditorView::Draft;
  app.document.sections[0].content.clear();
  ui::HeadlessUi harness(app);
  ASSERT_TRUE(harness.click("##draft_editor"));
  harness.type("a😀𝑥b");
  EXPECT_EQ(app.document.sections[0].content, "a😀𝑥b");
}

}  // namespace
}  // namespace corvel
