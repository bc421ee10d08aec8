// Save and load of large documents through the vault, encryption and atomic replacement
// included, with the key in a key file under a throw-away data folder.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>

#include "model/document_json.hpp"
#include "model/sample.hpp"
#include "platform/secret_protection.hpp"
#include "private_data_folder.hpp"
#include "vault/vault.hpp"

namespace {

using namespace corvel;

// Each benchmark calls this before touching the vault path or the key, so the data folder it
// returns is in place first.
const std::filesystem::path& bench_folder() {
  return corvel::bench::private_data_folder();
}

// Writes "Part <seed>: " and then whole paragraphs until the text reaches bytes, then cuts it back
// to exactly bytes. The last append started below bytes, so the result stays under bytes +
// paragraph.size(), which is what the reserve covers. A bytes value shorter than the prefix cuts
// into the prefix itself.
std::string text_of_size(std::size_t bytes, std::size_t seed) {
  static const std::string paragraph =
      "We measured the effect of the intervention across 12 sites (n = 4,218) and found a "
      "consistent reduction in error rates [smith2024]; the résumé of each site lists its "
      "protocol, its “primary” outcome and the Δ between arms.\n";
  std::string text;
  text.reserve(bytes + paragraph.size());
  text += "Part " + std::to_string(seed) + ": ";
  while (text.size() < bytes) text += paragraph;
  text.resize(bytes);
  return text;
}

// The sample's first section serves as a template for every section. Each copy gets the id
// section-<i> and content seeded with i, so no two sections' texts are the same.
CorvelDocument large_document(std::size_t sections, std::size_t section_bytes,
                              std::size_t main_tex_bytes) {
  CorvelDocument document = sample();
  const DocumentSection model = document.sections.front();
  document.sections.clear();
  for (std::size_t i = 0; i < sections; ++i) {
    DocumentSection section = model;
    section.id = "section-" + std::to_string(i);
    section.content = text_of_size(section_bytes, i);
    document.sections.push_back(std::move(section));
  }
  document.latex_project.main_tex = text_of_size(main_tex_bytes, 0);
  return document;
}

// 0: 200 sections of 5 KB and a 1 MB main.tex; 1: about 20 MB in all.
CorvelDocument document_for(std::int64_t size) {
  // 1 << 20 is 1,048,576 bytes and 10 << 20 is 10,485,760 bytes. Size 1 gives 200 × 51,200 =
  // 10,240,000 bytes of sections plus the main.tex, about 20.7 MB. Any nonzero argument takes this
  // branch.
  return size == 0 ? large_document(200, 5 * 1024, 1 << 20)
                   : large_document(200, 50 * 1024, 10 << 20);
}

void BM_SaveVault(benchmark::State& state) {
  bench_folder();
  const CorvelDocument document = document_for(state.range(0));
  const std::filesystem::path path = vault_path();
  for (auto _ : state) {
    // Every iteration saves to the same path, so each save replaces the file the previous one
    // wrote.
    auto saved = save_document(document, path);
    if (!saved) state.SkipWithError(saved.error().c_str());
  }
  // Computed after the loop, so neither counter adds to the timed work. file_MB is the size of the
  // file the last save left.
  state.counters["json_MB"] = static_cast<double>(document_to_json(document).size()) / 1e6;
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}

void BM_LoadVault(benchmark::State& state) {
  bench_folder();
  const CorvelDocument document = document_for(state.range(0));
  const std::filesystem::path path = vault_path();
  // Saved once before timing, so every iteration loads the same file.
  if (auto saved = save_document(document, path); !saved) {
    state.SkipWithError(saved.error().c_str());
    return;
  }
  for (auto _ : state) {
    auto loaded = load_document(path);
    // Both an error and a result holding no document count as a failed load.
    if (!loaded || !loaded->has_value()) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(loaded);
  }
}

// The encryption share alone, for comparison with the whole save and load.
void BM_ProtectOnly(benchmark::State& state) {
  bench_folder();
  const std::string json = document_to_json(document_for(state.range(0)));
  for (auto _ : state) {
    // Encrypts the same JSON that a save would produce, leaving out the JSON writing and the file
    // work.
    auto sealed = platform::protect(json);
    benchmark::DoNotOptimize(sealed);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.size()));
}

void BM_UnprotectOnly(benchmark::State& state) {
  bench_folder();
  // Sealed once outside the loop, so only opening is timed.
  const auto sealed = platform::protect(document_to_json(document_for(state.range(0))));
  for (auto _ : state) {
    auto opened = platform::unprotect(*sealed);
    benchmark::DoNotOptimize(opened);
  }
}

BENCHMARK(BM_SaveVault)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadVault)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProtectOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnprotectOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The document's JSON writing and reading alone.
void BM_JsonWrite(benchmark::State& state) {
  // Writing and reading JSON here involve no encryption and no file.
  const CorvelDocument document = document_for(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(document_to_json(document));
}

void BM_JsonRead(benchmark::State& state) {
  const std::string json = document_to_json(document_for(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(document_from_json(json));
}

BENCHMARK(BM_JsonWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
