// The check before submitting on the large paper (bench/fixtures/large_paper.py, compiled with
// pdflatex once): the source half alone, the PDF's facts alone, and the whole check as the
// window runs it, on a worker of the runtime.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include "concurrency/runtime.hpp"
#include "latex/compile.hpp"
#include "submission/pdf_facts.hpp"
#include "submission/submission_check.hpp"

namespace {

// Reads the file byte for byte, with no newline translation, so the PDF and sources are passed on
// exactly as written.
std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Written and compiled once per run; null when that failed.
const corvel::SubmissionInput* large_paper() {
  // A function-local static, so the generation and compile run once per process even when they
  // fail; a failure is not retried, and every benchmark then skips.
  static const std::optional<corvel::SubmissionInput> input =
      []() -> std::optional<corvel::SubmissionInput> {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "corvel-bench-submission";
    // Clears files left by an earlier run, so a stale main.tex or PDF is never picked up.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "build");
    const std::string generate =
        "python3 '" CORVEL_SOURCE_DIR "/bench/fixtures/large_paper.py' '" + folder.string() + "'";
    if (std::system(generate.c_str()) != 0) return std::nullopt;
    corvel::LatexProject project;
    project.main_tex = read_text(folder / "main.tex");
    project.bibliography = read_text(folder / "references.bib");
    project.engine = corvel::LatexEngine::PdfLatex;
    const corvel::LatexCompileResult compiled =
        corvel::compile_project_in(project, folder / "build");
    // Without a PDF there is nothing for the PDF half to read, so the input is dropped and the log
    // is discarded.
    if (!compiled.pdf) return std::nullopt;
    corvel::SubmissionInput input;
    input.main_tex = project.main_tex;
    input.bibliography = project.bibliography;
    input.compile_log = compiled.log;
    input.pdf_path = compiled.pdf;
    input.sensitive_terms = {"Ilse Brandt", "Northfield University", "IRB-7712", "SleepSense"};
    input.double_blind = true;
    input.limits = {.pages_without_references = 8, .words = 9000, .abstract_words = 250};
    return input;
  }();
  // Points into the static optional, so the pointer stays valid for the rest of the run.
  return input ? &*input : nullptr;
}

void BM_SourceHalf(benchmark::State& state) {
  const corvel::SubmissionInput* input = large_paper();
  if (input == nullptr) {
    state.SkipWithError("the large paper did not compile");
    return;
  }
  // Passing nullopt where PDF facts would go keeps the timed work to the source half.
  for (auto _ : state) benchmark::DoNotOptimize(corvel::check_submission(*input, std::nullopt));
  state.counters["main_tex_kb"] = static_cast<double>(input->main_tex.size()) / 1024.0;
}
BENCHMARK(BM_SourceHalf)->Unit(benchmark::kMillisecond);

void BM_PdfFacts(benchmark::State& state) {
  const corvel::SubmissionInput* input = large_paper();
  if (input == nullptr) {
    state.SkipWithError("the large paper did not compile");
    return;
  }
  // Reading the PDF once, outside the loop, keeps the disk read out of the timing.
  const std::string pdf = read_text(*input->pdf_path);
  std::size_t pages = 0;
  for (auto _ : state) {
    auto facts = corvel::read_pdf_facts(pdf);
    // SkipWithError does not leave the loop at once; it ends at the loop's next check.
    if (!facts) state.SkipWithError(facts.error().c_str());
    pages = facts ? facts->pages.size() : 0;
  }
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["pdf_kb"] = static_cast<double>(pdf.size()) / 1024.0;
}
BENCHMARK(BM_PdfFacts)->Unit(benchmark::kMillisecond);

// What "Check before submitting" costs the researcher: reading the PDF from disk and both
// halves, on a worker, until the report is back on the calling thread.
void BM_WholeCheckOnAWorker(benchmark::State& state) {
  const corvel::SubmissionInput* input = large_paper();
  if (input == nullptr) {
    state.SkipWithError("the large paper did not compile");
    return;
  }
  // Creating the runtime before the loop keeps its start-up out of every timed iteration.
  auto runtime = corvel::concurrency::Runtime::create();
  if (!runtime) {
    state.SkipWithError(runtime.error().c_str());
    return;
  }
  std::size_t findings = 0;
  for (auto _ : state) {
    // A promise can be set only once, so each iteration makes a new one.
    std::promise<corvel::SubmissionReport> done;
    auto report = done.get_future();
    (*runtime)->spawn([&] { done.set_value(corvel::run_submission_check(*input)); });
    // get() blocks until the worker calls set_value, so the time covers spawn, the check and the
    // hand-back, and the references the lambda captured outlive its run.
    findings = report.get().findings.size();
  }
  state.counters["findings"] = static_cast<double>(findings);
}
// Real time, since the work runs on a worker and the calling thread's CPU time would miss it.
BENCHMARK(BM_WholeCheckOnAWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
