#include <gtest/gtest.h>

#include <memory>
#include <string>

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
