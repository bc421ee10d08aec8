// Adding the glyphs of a 5,000-character CJK section: what the window's thread spends (noting
// the characters and starting the worker; taking the built atlas and drawing the first frame
// with it), the worker's build, and the memory the new glyphs add to the atlas.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include <imgui.h>

#include "app/corvel_app.hpp"
#include "model/sample.hpp"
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
  app.status = "Ready.";
  app.editor_view = corvel::EditorView::Draft;
  app.active_section = 1;
  app.document.sections[1].content = cjk_section();
  return app;
}

// Bytes an atlas holds for its glyphs: the texture and each face's glyph and lookup tables.
double atlas_bytes(const ImFontAtlas& atlas) {
  double bytes = static_cast<double>(atlas.TexWidth) * atlas.TexHeight;
  for (const ImFont* font : atlas.Fonts) {
    bytes += static_cast<double>(font->Glyphs.Size) * sizeof(ImFontGlyph) +
             font->IndexLookup.Size * (sizeof(ImWchar) + sizeof(float));
  }
  return bytes;
}

// Window thread, first frame after the section appears: the characters are noted and the worker
// starts.
void BM_NoteCjkSection(benchmark::State& state) {
  const corvel::CorvelApp app = cjk_app();
  for (auto _ : state) {
    corvel::ui::GlyphFallback glyphs(1.0F);
    glyphs.note(app, corvel::ui::headless_font_atlas());
    state.PauseTiming();
    glyphs.wait();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_NoteCjkSection)->Unit(benchmark::kMillisecond)->Iterations(3);

// Window thread, the frame that swaps the built atlas in and draws the section with it.
void BM_SwapInAndDrawCjk(benchmark::State& state) {
  corvel::CorvelApp app = cjk_app();
  corvel::ui::HeadlessUi harness(app);
  harness.frame();
  double build_ms = 0.0;
  double added = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    corvel::ui::GlyphFallback glyphs(1.0F);
    const auto start = std::chrono::steady_clock::now();
    glyphs.note(app, corvel::ui::headless_font_atlas());
    glyphs.wait();
    build_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                   .count();
    state.ResumeTiming();
    std::unique_ptr<ImFontAtlas> atlas = glyphs.take_built();
    harness.use_atlas(*atlas);
    harness.frame();
    state.PauseTiming();
    added = atlas_bytes(*atlas) - atlas_bytes(corvel::ui::headless_font_atlas());
    harness.use_atlas(corvel::ui::headless_font_atlas());
    harness.frame();
    atlas.reset();
    state.ResumeTiming();
  }
  state.counters["worker_build_ms"] = build_ms;
  state.counters["added_MiB"] = added / (1024.0 * 1024.0);
}
BENCHMARK(BM_SwapInAndDrawCjk)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
