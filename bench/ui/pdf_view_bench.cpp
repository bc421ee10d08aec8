// The PDF view against the large paper (python3 bench/fixtures/large_paper.py, compiled once per
// run with pdflatex and bibtex): the time from main.pdf written to its first page held as a
// texture, one page rendered at fit width next to pdftoppm on the same page, the window
// thread's time per frame while scrolling through every page, the texture memory after it,
// the time to read each page's links, and the memory that opening the PDF adds. Textures are the
// handle stand-in: no GPU here.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "app/corvel_app.hpp"
#include "app/pdf_actions.hpp"
#include "concurrency/runtime.hpp"
#include "latex/compile.hpp"
#include "model/sample.hpp"
#include "pdf/pdf_document.hpp"
#include "ui/headless.hpp"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The compiled large paper, made once per run.
const fs::path& large_pdf() {
  static const fs::path pdf = [] {
    std::string pattern = (fs::temp_directory_path() / "corvel-pdf-bench-XXXXXX").string();
    const fs::path root = ::mkdtemp(pattern.data());
    const std::string command = "python3 '" CORVEL_SOURCE_DIR "/bench/fixtures/large_paper.py' '" +
                                root.string() + "/paper'";
    if (std::system(command.c_str()) != 0) std::abort();
    corvel::LatexProject project;
    project.main_tex = read_text(root / "paper" / "main.tex");
    project.bibliography = read_text(root / "paper" / "references.bib");
    project.engine = corvel::LatexEngine::PdfLatex;
    fs::create_directories(root / "build");
    const auto result = corvel::compile_project_in(project, root / "build");
    if (!result.success) {
      std::fprintf(stderr, "%s\n", result.log.c_str());
      std::abort();
    }
    return root / "build" / "main.pdf";
  }();
  return pdf;
}

std::size_t rss_bytes() {
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return static_cast<std::size_t>(resident) * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

corvel::CorvelApp app_on(const fs::path& pdf) {
  corvel::CorvelApp app;
  app.document = corvel::sample();
  app.document.latex_project.output_pdf = pdf.string();
  app.view.show_start_dialog = false;
  return app;
}

// Fit width in a 560-pixel column, as "Source + PDF" has on a 1440-pixel window.
constexpr double kFitWidthScale = (560.0 - 28.0) / 612.0;

void wait_for(corvel::CorvelApp& app, auto done) {
  while (!done()) {
    corvel::poll_pdf(app);
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

void BM_FirstPageAfterCompile(benchmark::State& state) {
  const fs::path& pdf = large_pdf();
  auto runtime = corvel::concurrency::Runtime::create().value();
  const auto entered = runtime->enter();
  std::size_t pages = 0;
  for (auto _ : state) {
    corvel::CorvelApp app = app_on(pdf);
    const auto start = Clock::now();
    corvel::start_pdf_load(app);
    wait_for(app, [&] { return app.pdf.pool != nullptr || !app.pdf.error.empty(); });
    corvel::request_pages(app, {0, 0, false}, kFitWidthScale);
    wait_for(app, [&] { return app.pdf.cache.find(0) != nullptr; });
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    pages = app.pdf.sizes.size();
    wait_for(app, [&] { return app.pdf.rendering.empty(); });
  }
  state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_FirstPageAfterCompile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// One page at 96 dpi (pdftoppm's -r 96): ours opening the file as pdftoppm does, and ours with
// the document already open (what the view pays per page), against one pdftoppm run.
void BM_RenderOnePageAgainstPdftoppm(benchmark::State& state) {
  const fs::path& pdf = large_pdf();
  const std::size_t page = 50;
  const std::string command = "pdftoppm -r 96 -f " + std::to_string(page + 1) + " -l " +
                              std::to_string(page + 1) + " '" + pdf.string() + "' '" +
                              (pdf.parent_path() / "pdftoppm").string() + "'";
  double ours_open = 0.0, ours_render = 0.0, theirs = 0.0;
  auto open = corvel::pdf::PdfDocument::open(*corvel::pdf::read_pdf_file(pdf));
  for (auto _ : state) {
    auto start = Clock::now();
    auto document = corvel::pdf::PdfDocument::open(*corvel::pdf::read_pdf_file(pdf));
    benchmark::DoNotOptimize(document->render(page, 96.0 / 72.0));
    ours_open += std::chrono::duration<double>(Clock::now() - start).count();
    start = Clock::now();
    benchmark::DoNotOptimize(open->render(page, 96.0 / 72.0));
    ours_render += std::chrono::duration<double>(Clock::now() - start).count();
    start = Clock::now();
    if (std::system(command.c_str()) != 0) state.SkipWithError("pdftoppm failed");
    theirs += std::chrono::duration<double>(Clock::now() - start).count();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["ours_open_ms"] = ours_open / runs * 1000.0;
  state.counters["ours_render_ms"] = ours_render / runs * 1000.0;
  state.counters["pdftoppm_ms"] = theirs / runs * 1000.0;
  state.counters["ratio_open"] = ours_open / theirs;
  state.counters["ratio_render"] = ours_render / theirs;
}
BENCHMARK(BM_RenderOnePageAgainstPdftoppm)->Unit(benchmark::kMillisecond)->Iterations(10);

// Frames of the "PDF only" layout scrolled a page a frame through the whole paper, while the
// workers render: the window thread's time per frame, and the textures held at the end.
void BM_ScrollThroughAllPages(benchmark::State& state) {
  const fs::path& pdf = large_pdf();
  auto runtime = corvel::concurrency::Runtime::create().value();
  const auto entered = runtime->enter();
  corvel::CorvelApp app = app_on(pdf);
  app.view.pdf_layout = corvel::PdfLayout::PdfOnly;
  corvel::start_pdf_load(app);
  wait_for(app, [&] { return app.pdf.pool != nullptr; });
  corvel::ui::HeadlessUi harness(app);
  harness.frame();
  double worst = 0.0, total = 0.0;
  std::size_t frames = 0;
  for (auto _ : state) {
    for (std::size_t page = 0; page < app.pdf.sizes.size(); ++page) {
      app.pdf.go_to_page = page;
      const auto start = Clock::now();
      harness.frame();
      const double took = std::chrono::duration<double>(Clock::now() - start).count();
      worst = std::max(worst, took);
      total += took;
      ++frames;
      // About a frame's time between frames, as the screen's refresh gives.
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
  }
  wait_for(app, [&] { return app.pdf.rendering.empty(); });
  state.counters["mean_frame_ms"] = total / static_cast<double>(frames) * 1000.0;
  state.counters["worst_frame_ms"] = worst * 1000.0;
  state.counters["texture_MB"] = static_cast<double>(app.pdf.cache.bytes()) / (1024.0 * 1024.0);
  state.counters["budget_MB"] = static_cast<double>(corvel::kPageTextureBudget) / (1024.0 * 1024.0);
  state.counters["pages_held"] = static_cast<double>(app.pdf.cache.size());
}
BENCHMARK(BM_ScrollThroughAllPages)->Unit(benchmark::kMillisecond)->Iterations(1);

// The links of every page, as the render jobs read them: the first page of a document (which
// opens poppler's core document on its bytes) and each page after it.
void BM_LinksOfEveryPage(benchmark::State& state) {
  const fs::path& pdf = large_pdf();
  double first = 0.0, rest = 0.0, worst = 0.0;
  std::size_t links = 0, pages = 0;
  for (auto _ : state) {
    auto document = corvel::pdf::PdfDocument::open(*corvel::pdf::read_pdf_file(pdf));
    pages = document->page_count();
    links = 0;
    for (std::size_t page = 0; page < pages; ++page) {
      const auto start = Clock::now();
      const auto found = document->links(page);
      const double took = std::chrono::duration<double>(Clock::now() - start).count();
      if (!found) state.SkipWithError(found.error().c_str());
      links += found ? found->size() : 0;
      (page == 0 ? first : rest) += took;
      if (page > 0) worst = std::max(worst, took);
    }
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["first_page_ms"] = first / runs * 1000.0;
  state.counters["per_page_ms"] = rest / runs / static_cast<double>(pages - 1) * 1000.0;
  state.counters["worst_page_ms"] = worst * 1000.0;
  state.counters["links"] = static_cast<double>(links);
  state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_LinksOfEveryPage)->Unit(benchmark::kMillisecond)->Iterations(5);

// What the open document (bytes, poppler's objects, the SyncTeX index) adds to the process.
void BM_MemoryOfAnOpenPdf(benchmark::State& state) {
  const fs::path& pdf = large_pdf();
  double added = 0.0;
  for (auto _ : state) {
    const std::size_t before = rss_bytes();
    corvel::CorvelApp app = app_on(pdf);
    corvel::start_pdf_load(app);  // no runtime here: inline
    added = static_cast<double>(rss_bytes()) - static_cast<double>(before);
    benchmark::DoNotOptimize(app.pdf.pool);
  }
  state.counters["rss_added_MB"] = added / (1024.0 * 1024.0);
  state.counters["file_MB"] = static_cast<double>(fs::file_size(pdf)) / (1024.0 * 1024.0);
}
BENCHMARK(BM_MemoryOfAnOpenPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
