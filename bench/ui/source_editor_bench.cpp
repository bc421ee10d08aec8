// CPU time of frames with the main.tex editor on a 1 MB source, with colours and line numbers,
// without a renderer: idle, typing one character a frame (with spelling on, as it is by default,
// and off), and colouring the whole text. The runtime is entered as in the program, so spelling
// checks run on its workers and the frames measure the window's thread.
#include <benchmark/benchmark.h>

#include <string>

#include "app/corvel_app.hpp"
#include "app/jobs.hpp"
#include "entered_runtime.hpp"
#include "latex/syntax_colours.hpp"
#include "model/sample.hpp"
#include "text/line_index.hpp"
#include "ui/headless.hpp"

namespace {

// A paper's worth of LaTeX repeated: headings, prose with citations, math, comments, lists.
std::string large_source(std::size_t bytes) {
  std::string text = "\\documentclass{article}\n\\usepackage{amsmath}\n\\begin{document}\n";
  int section = 0;
  while (text.size() < bytes) {
    ++section;
    text += "\\section{Results " + std::to_string(section) + "}\n\\label{sec:r" +
            std::to_string(section) + "}\n";
    text +=
        "Sleep onset was measured with wrist actigraphy over fourteen nights per participant "
        "\\cite{SleepReg2024}, and every exclusion is reported with its reason ($\\alpha = "
        "0.05$). See Section~\\ref{sec:method} for the protocol.\n";
    text += "% the effect size is preliminary\n";
    text += "\\begin{equation}\n  d = \\frac{\\bar{x}_1 - \\bar{x}_2}{s_p}\n\\end{equation}\n";
    text +=
        "\\begin{itemize}\n  \\item first point\n  \\item \\textbf{second} point\n"
        "\\end{itemize}\n\n";
  }
  text += "\\end{document}\n";
  return text;
}

corvel::CorvelApp source_app(std::size_t bytes) {
  corvel::CorvelApp app;
  app.document = corvel::sample();
  report(app, "Ready.");
  app.view.editor_view = corvel::EditorView::Source;
  app.view.pdf_layout = corvel::PdfLayout::SourceOnly;
  app.document.latex_project.main_tex = large_source(bytes);
  return app;
}

// The cursor in the middle of the text, so the frame draws and edits there.
void open_in_middle(corvel::ui::HeadlessUi& harness, corvel::CorvelApp& app) {
  harness.click("##source_editor");
  // The dictionary loaded and the whole text checked, as a moment after opening it.
  while (corvel::poll_jobs(app)) harness.frame();
  const std::size_t lines = corvel::text::LineIndex(app.document.latex_project.main_tex).count();
  app.view.source_editor.go_to_line = lines / 2;
  harness.settle(200);
}

void BM_SourceEditorIdleFrame(benchmark::State& state) {
  corvel::bench::EnteredRuntime runtime;
  corvel::CorvelApp app = source_app(static_cast<std::size_t>(state.range(0)) * 1024);
  corvel::ui::HeadlessUi harness(app);
  open_in_middle(harness, app);
  for (auto _ : state) harness.frame();
}
BENCHMARK(BM_SourceEditorIdleFrame)->Arg(1024)->Unit(benchmark::kMicrosecond);

void BM_SourceEditorTypingFrame(benchmark::State& state) {
  corvel::bench::EnteredRuntime runtime;
  corvel::CorvelApp app = source_app(static_cast<std::size_t>(state.range(0)) * 1024);
  corvel::ui::HeadlessUi harness(app);
  open_in_middle(harness, app);
  // One character a frame, as fast typing delivers them; the line grows a little.
  for (auto _ : state) harness.type("x");
}
BENCHMARK(BM_SourceEditorTypingFrame)->Arg(1024)->Unit(benchmark::kMicrosecond);

void BM_SourceEditorTypingFrameSpellingOff(benchmark::State& state) {
  corvel::bench::EnteredRuntime runtime;
  corvel::CorvelApp app = source_app(static_cast<std::size_t>(state.range(0)) * 1024);
  app.config.spelling_dictionary = corvel::kSpellingOff;
  corvel::ui::HeadlessUi harness(app);
  open_in_middle(harness, app);
  for (auto _ : state) harness.type("x");
}
BENCHMARK(BM_SourceEditorTypingFrameSpellingOff)->Arg(1024)->Unit(benchmark::kMicrosecond);

// Each "$" opens or closes inline math: the rest of its paragraph is recoloured every frame.
void BM_SourceEditorTypingDollarFrame(benchmark::State& state) {
  corvel::bench::EnteredRuntime runtime;
  corvel::CorvelApp app = source_app(static_cast<std::size_t>(state.range(0)) * 1024);
  corvel::ui::HeadlessUi harness(app);
  open_in_middle(harness, app);
  for (auto _ : state) harness.type("$");
}
BENCHMARK(BM_SourceEditorTypingDollarFrame)->Arg(1024)->Unit(benchmark::kMicrosecond);

void BM_ColourWholeSource(benchmark::State& state) {
  const std::string text = large_source(static_cast<std::size_t>(state.range(0)) * 1024);
  const corvel::text::LineIndex index(text);
  for (auto _ : state) {
    corvel::SyntaxColourCache cache(corvel::SyntaxLanguage::Latex);
    benchmark::DoNotOptimize(
        cache.spans(index.count() - 1, [&](std::size_t i) { return index.line(text, i); }));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ColourWholeSource)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace
