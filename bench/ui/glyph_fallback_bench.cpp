// Adding the glyphs of a 5,000-character CJK section: what the window's thread spends (noting
// the characters and starting the worker; taking the built atlas and drawing the first frame
// with it), the worker's build, and the memory the new glyphs add to the atlas.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <imgui.h>

#include "app/corvel_app.hpp"
#include "model/sample.hpp"
#include "platform/memory.hpp"
#include "text/utf8.hpp"
#include "ui/fonts.hpp"
#include "ui/glyph_fallback.hpp"
#include "ui/headless.hpp"

namespace {

// 5,000 characters of CJK text drawn from a few thousand common ideographs and kana, with a
// line break every 60 characters.
std::string cjk_section() {
  std::string text;
  std::uint32_t seed = 12345;
  for (int i = 0; i < 5000; ++i) {
    seed = seed * 1103515245U + 12345U;
    const std::uint32_t pick = (seed >> 8) % 1000;
    // Mostly ideographs from the common block, some hiragana.
    const char32_t c = pick < 850 ? U'\u4E00' + (seed >> 4) % 3000 : U'\u3041' + pick % 80;
    corvel::utf8::append(text, c);
    if (i % 60 == 59) text += '\n';
  }
  return text;
}

corvel::CorvelApp cjk_app() {
  corvel::CorvelApp app;
  app.document = corvel::sample();
  report(app, "Ready.");
  app.view.editor_view = corvel::EditorView::Draft;
  app.active_section = 1;
  app.document.sections[1].content = cjk_section();
  return app;
}

// Bytes of each face's lookup tables (one entry per code point up to its highest).
double lookup_bytes(const ImFontAtlas& atlas) {
  double bytes = 0.0;
  for (const ImFont* font : atlas.Fonts) {
    bytes += static_cast<double>(font->IndexLookup.Size) * (sizeof(ImWchar) + sizeof(float));
  }
  return bytes;
}

// Bytes an atlas holds for its glyphs: the texture (four bytes a pixel once it holds colour
// pictures) and each face's glyph and lookup tables.
double atlas_bytes(const ImFontAtlas& atlas) {
  double bytes = static_cast<double>(atlas.TexWidth) * atlas.TexHeight *
                 (atlas.TexPixelsUseColors ? 4.0 : 1.0);
  for (const ImFont* font : atlas.Fonts) {
    bytes += static_cast<double>(font->Glyphs.Size) * sizeof(ImFontGlyph);
  }
  return bytes + lookup_bytes(atlas);
}

// Window thread, first frame after the section appears: the characters are noted and the worker
// starts.
void BM_NoteCjkSection(benchmark::State& state) {
  const corvel::CorvelApp app = cjk_app();
  // The program has its atlas before the first frame; building it is not this frame's cost.
  const ImFontAtlas& atlas = corvel::ui::headless_font_atlas();
  for (auto _ : state) {
    state.PauseTiming();
    auto glyphs = std::make_unique<corvel::ui::GlyphFallback>(1.0F);
    state.ResumeTiming();
    glyphs->note(app, atlas);
    state.PauseTiming();
    glyphs.reset();  // waits for the worker's build and frees it
    state.ResumeTiming();
  }
}
BENCHMARK(BM_NoteCjkSection)->Unit(benchmark::kMillisecond)->Iterations(5);

// Window thread, the frame that swaps the built atlas in and draws the section with it, as the
// program does it: the new atlas' pixels copied to the texture (the copy a driver makes; the GL
// call itself needs a window), its own pixels dropped, the previous atlas freed, the freed
// memory handed back on a thread of its own, and the frame.
void BM_SwapInAndDrawCjk(benchmark::State& state) {
  corvel::CorvelApp app = cjk_app();
  corvel::ui::HeadlessUi harness(app);
  // The full atlas the window draws with until the fallback glyphs come.
  auto current = std::make_unique<ImFontAtlas>();
  corvel::ui::build_font_atlas(*current, 1.0F);
  const double full_bytes = atlas_bytes(*current);
  harness.use_atlas(*current);
  harness.frame();
  std::vector<unsigned char> texture;
  double build_ms = 0.0;
  double added = 0.0;
  int width = 0, height = 0;
  for (auto _ : state) {
    state.PauseTiming();
    corvel::ui::GlyphFallback glyphs(1.0F);
    const auto start = std::chrono::steady_clock::now();
    glyphs.note(app, *current);
    glyphs.wait();
    build_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.ResumeTiming();
    std::unique_ptr<ImFontAtlas> built = glyphs.take_built();
    harness.use_atlas(*built);
    unsigned char* pixels = nullptr;
    built->GetTexDataAsAlpha8(&pixels, &width, &height);
    texture.assign(pixels, pixels + static_cast<std::size_t>(width) * height);
    built->ClearTexData();
    current = std::move(built);
    corvel::platform::MemoryTrim trim;
    trim.start();
    harness.frame();
    state.PauseTiming();
    trim.wait();
    added = atlas_bytes(*current) - full_bytes;
    // The next round starts again from an atlas without the fallback glyphs.
    current = std::make_unique<ImFontAtlas>();
    corvel::ui::build_font_atlas(*current, 1.0F);
    harness.use_atlas(*current);
    harness.frame();
    state.ResumeTiming();
  }
  state.counters["worker_build_ms"] = build_ms;
  state.counters["added_MiB"] = added / (1024.0 * 1024.0);
  state.counters["texture_px"] = static_cast<double>(width) * height;
}
BENCHMARK(BM_SwapInAndDrawCjk)->Unit(benchmark::kMillisecond)->Iterations(3);

// The worker's build of an atlas with 40 different emoji from the colour emoji face (pictures
// drawn once per text size, scaled down and copied into every face), and what they add to the
// full atlas: the RGBA texture and the lookup tables that now reach past U+1F600.
void BM_BuildWithEmoji(benchmark::State& state) {
  corvel::CorvelApp app;
  app.document = corvel::sample();
  std::string text = "Results ";
  for (char32_t c = 0x1F600; c < 0x1F628; ++c) corvel::utf8::append(text, c);
  app.document.sections[1].content = text;
  ImFontAtlas full;
  corvel::ui::build_font_atlas(full, 1.0F);
  const double full_bytes = atlas_bytes(full);
  const double full_lookup = lookup_bytes(full);
  double added = 0.0;
  double added_lookup = 0.0;
  double texture_px = 0.0;
  for (auto _ : state) {
    corvel::ui::GlyphFallback glyphs(1.0F);
    glyphs.note(app, full);
    glyphs.wait();
    state.PauseTiming();
    const std::unique_ptr<ImFontAtlas> built = glyphs.take_built();
    if (!built || !built->TexPixelsUseColors) {
      state.SkipWithError("no colour emoji face installed (fonts-noto-color-emoji)");
      break;
    }
    added = atlas_bytes(*built) - full_bytes;
    added_lookup = lookup_bytes(*built) - full_lookup;
    texture_px = static_cast<double>(built->TexWidth) * built->TexHeight;
    state.ResumeTiming();
  }
  state.counters["added_MiB"] = added / (1024.0 * 1024.0);
  state.counters["added_lookup_MiB"] = added_lookup / (1024.0 * 1024.0);
  state.counters["texture_px"] = texture_px;
}
BENCHMARK(BM_BuildWithEmoji)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
