// CPU time of one full frame of the user interface on the sample document, without a renderer.
#include <benchmark/benchmark.h>

#include "app/corvel_app.hpp"
#include "model/sample.hpp"
#include "ui/fonts.hpp"
#include "ui/headless.hpp"

#include <imgui.h>

namespace {

void BM_UiFrameSampleDocument(benchmark::State& state) {
  corvel::CorvelApp app;
  app.document = corvel::sample();
  report(app, "Started with a local sample document. Save to create an encrypted vault.");
  corvel::ui::HeadlessUi harness(app);
  harness.settle();
  for (auto _ : state) {
    harness.frame();
  }
}
BENCHMARK(BM_UiFrameSampleDocument)->Unit(benchmark::kMicrosecond);

void BM_FontAtlasBuild(benchmark::State& state) {
  for (auto _ : state) {
    ImFontAtlas atlas;
    benchmark::DoNotOptimize(corvel::ui::build_font_atlas(atlas, 1.0F));
  }
}
BENCHMARK(BM_FontAtlasBuild)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
