// CPU time of frames with the Draft editor on a 100 KB section of prose, without a renderer:
// idle (the wrap layout cached), typing (relaid every frame), and the wrap layout alone.
#include <benchmark/benchmark.h>

#include <string>

#include "app/corvel_app.hpp"
#include "app/jobs.hpp"
#include "entered_runtime.hpp"
#include "model/sample.hpp"
#include "ui/fonts.hpp"
#include "ui/headless.hpp"
#include "ui/wrap_layout.hpp"

namespace {

std::string prose(std::size_t bytes) {
  std::string text;
  while (text.size() < bytes) {
    for (int i = 0; i < 5; ++i) {
      text +=
          "Sleep onset was measured with wrist actigraphy over fourteen nights per participant, "
          "and every exclusion is reported with its reason (\u03b1 = 0.05). ";
    }
    text += "\n\n";
  }
  return text;
}

corvel::CorvelApp draft_app(std::size_t bytes) {
  corvel::CorvelApp app;
  app.document = corvel::sample();
  report(app, "Ready.");
  app.view.editor_view = corvel::EditorView::Draft;
  app.document.sections[0].content = prose(bytes);
  return app;
}

void BM_DraftEditorIdleFrame(benchmark::State& state) {
  corvel::bench::EnteredRuntime runtime;
  corvel::CorvelApp app = draft_app(static_cast<std::size_t>(state.range(0)) * 1024);
  corvel::ui::HeadlessUi harness(app);
  harness.click("##draft_editor");
  harness.settle();
  // The dictionary loaded and the section checked, as a moment after opening it.
  while (corvel::poll_jobs(app)) harness.frame();
  for (auto _ : state) harness.frame();
}
BENCHMARK(BM_DraftEditorIdleFrame)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_DraftEditorTypingFrame(benchmark::State& state) {
  corvel::bench::EnteredRuntime runtime;
  corvel::CorvelApp app = draft_app(static_cast<std::size_t>(state.range(0)) * 1024);
  corvel::ui::HeadlessUi harness(app);
  harness.click("##draft_editor");
  harness.settle();
  // The dictionary loaded and the section checked, as a moment after opening it.
  while (corvel::poll_jobs(app)) harness.frame();
  bool add = true;
  for (auto _ : state) {
    // Type a letter, then take it back: the text keeps its size.
    if (add) {
      harness.type("x");
    } else {
      harness.press_key(corvel::ui::keys::kBackspace);
    }
    add = !add;
  }
}
BENCHMARK(BM_DraftEditorTypingFrame)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_WrapLines(benchmark::State& state) {
  corvel::CorvelApp app = draft_app(0);
  corvel::ui::HeadlessUi harness(app);
  const std::string text = prose(static_cast<std::size_t>(state.range(0)) * 1024);
  const ImFont& font = *corvel::ui::mono_font(corvel::ui::kDefaultTextSize);
  for (auto _ : state) {
    benchmark::DoNotOptimize(corvel::ui::wrap_lines(text, 800.0F, font));
  }
}
BENCHMARK(BM_WrapLines)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
