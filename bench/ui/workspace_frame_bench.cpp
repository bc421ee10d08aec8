// CPU time of one frame with the Build tab open on a large project: a 1 MB main.tex, a
// 1,000-entry bibliography and a 10,000-line compile log, without a renderer.
#include <benchmark/benchmark.h>

#include <string>

#include "app/corvel_app.hpp"
#include "app/jobs.hpp"
#include "entered_runtime.hpp"
#include "model/sample.hpp"
#include "ui/headless.hpp"

namespace {

// Builds the app with the Build tab selected and fills its LaTeX project with three large texts.
// main.tex grows by whole sections until it passes 1,000,000 bytes, so it ends slightly over that
// size before the closing lines are added.
corvel::CorvelApp large_project() {
  corvel::CorvelApp app;
  app.document = corvel::sample();
  report(app, "Ready.");
  app.view.inspector_tab = corvel::InspectorTab::Build;
  corvel::LatexProject& project = app.document.latex_project;

  std::string tex = "\\documentclass{article}\n\\begin{document}\n";
  for (int section = 0; tex.size() < 1'000'000; ++section) {
    tex += "\\section{Section " + std::to_string(section) +
           "}\n\\label{sec:" + std::to_string(section) + "}\n";
    for (int paragraph = 0; paragraph < 8; ++paragraph) {
      // Citations cycle through key0 to key999. For example, section 3, paragraph 2 cites key26,
      // since (3 × 8 + 2) % 1000 = 26. Every cited key is therefore one of the 1,000 entries
      // written below.
      tex +=
          "Sleep regularity and attention were measured across the cohort, and the "
          "planning diary recorded every study block in detail \\cite{key" +
          std::to_string((section * 8 + paragraph) % 1000) + "}.\n\n";
    }
  }
  tex += "\\bibliography{references}\n\\end{document}\n";
  project.main_tex = std::move(tex);

  std::string bib;
  for (int entry = 0; entry < 1000; ++entry) {
    bib += "@article{key" + std::to_string(entry) + ",\n  title = {Title number " +
           std::to_string(entry) +
           "},\n  author = {Author, A. and Author, B.},\n  year = {2024},\n"
           "  journal = {Journal}\n}\n\n";
  }
  project.bibliography = std::move(bib);

  std::string log;
  for (int line = 0; line < 10'000; ++line) {
    // Multiples of 500 are tested first, so the warning branch only takes multiples of 250 that
    // are not multiples of 500. That makes 20 error lines (0, 500, …, 9500), 20 warning lines
    // (250, 750, …, 9750) and 9,960 filler lines.
    if (line % 500 == 0) {
      log += "./main.tex:" + std::to_string(line) + ": Undefined control sequence.\n";
    } else if (line % 250 == 0) {
      log += "LaTeX Warning: Reference `sec:x' on page 2 undefined on input line " +
             std::to_string(line) + ".\n";
    } else {
      log += "(/usr/share/texlive/texmf-dist/tex/latex/base/size10.clo File: size10.clo)\n";
    }
  }
  project.compile_log = std::move(log);
  return app;
}

// Arg 0 measures the tab with its sections as they start, and Arg 1 measures it after three
// sections are clicked open. Frames run until poll_jobs returns false, so background work started
// by the first frames finishes before timing begins.
void BM_BuildTabFrameLargeProject(benchmark::State& state) {
  corvel::bench::EnteredRuntime runtime;
  corvel::CorvelApp app = large_project();
  corvel::ui::HeadlessUi harness(app);
  harness.settle();
  while (corvel::poll_jobs(app)) harness.frame();
  if (state.range(0) != 0) {
    // Every collapsible section of the tab open, the whole log in its scroll area.
    harness.click("Toolchain");
    harness.click("Compile log");
    harness.click("Local snapshots");
  }
  for (auto _ : state) harness.frame();
}
BENCHMARK(BM_BuildTabFrameLargeProject)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same frame when the texts change every frame (typing): every derived view recomputed.
void BM_BuildTabFrameLargeProjectEdited(benchmark::State& state) {
  corvel::bench::EnteredRuntime runtime;
  corvel::CorvelApp app = large_project();
  corvel::ui::HeadlessUi harness(app);
  harness.settle();
  while (corvel::poll_jobs(app)) harness.frame();
  for (auto _ : state) {
    // Toggles the final character between '\n' and ' ' so main.tex differs on every frame while
    // its length stays the same. It starts as '\n' from the closing line.
    app.document.latex_project.main_tex.back() =
        app.document.latex_project.main_tex.back() == '\n' ? ' ' : '\n';
    harness.frame();
  }
}
BENCHMARK(BM_BuildTabFrameLargeProjectEdited)->Unit(benchmark::kMillisecond);

}  // namespace
