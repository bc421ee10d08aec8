/*
 * Times converting one large document to JSON and back with Google Benchmark. `large_document`
 * starts from the sample document, swaps in bulk content, records snapshots and returns the
 * result. The write benchmark serialises that document on every iteration. The read benchmark
 * serialises it once before the clock starts and then times only parsing. Both report throughput
 * from the JSON text's size in bytes.
 */
#include <benchmark/benchmark.h>

#include "model/document_json.hpp"
#include "model/history.hpp"
#include "model/sample.hpp"

namespace {

// 200 sections of 5 KB, 20 snapshots and a 1 MB main.tex.
corvel::CorvelDocument large_document() {
  corvel::CorvelDocument doc = corvel::sample();
  std::string paragraph;
  while (paragraph.size() < 5 * 1024) paragraph += "Sleep \"regularity\" and attention\tvary.\n";
  // Clearing first leaves exactly the 200 generated sections, with none kept from the sample.
  doc.sections.clear();
  for (int i = 0; i < 200; ++i) {
    doc.sections.push_back({"section-" + std::to_string(i),
                            "Section " + std::to_string(i),
                            corvel::SectionKind::Results,
                            paragraph,
                            {"Aster Lab"}});
  }
  std::string tex;
  while (tex.size() < 1024 * 1024) tex += "\\section{Results}\nThe effect was $x_1 = 3$.\n";
  doc.latex_project.main_tex = tex;
  // Snapshots are recorded only after the sections and main.tex are replaced, so all 20 are taken
  // of the enlarged document.
  for (int i = 0; i < 20; ++i) corvel::record_snapshot(doc, "Before LaTeX compile");
  return doc;
}

void BM_WriteLargeDocument(benchmark::State& state) {
  const corvel::CorvelDocument doc = large_document();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = corvel::document_to_json(doc);
    // Every iteration serialises the same const document, so the size kept from the last iteration
    // holds for all of them and can be multiplied by the iteration count.
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["json_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_WriteLargeDocument)->Unit(benchmark::kMillisecond);

void BM_ReadLargeDocument(benchmark::State& state) {
  // The JSON is produced before the loop, so the timing covers parsing only.
  const std::string text = corvel::document_to_json(large_document());
  for (auto _ : state) {
    auto doc = corvel::document_from_json(text);
    if (!doc) state.SkipWithError(doc.error().c_str());
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadLargeDocument)->Unit(benchmark::kMillisecond);

}  // namespace
