// What project files cost: a save and a recovery copy after a one-character edit of main.tex,
// with 50 MB of figures in the project and without (the two should take about the same time),
// and the memory a loaded document with those figures and its snapshots holds.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "model/sample.hpp"
#include "private_data_folder.hpp"
#include "vault/vault.hpp"

namespace {

using namespace corvel;

constexpr std::size_t kFigures = 20;
constexpr std::size_t kFigureBytes = 2'500'000;  // 20 of them: 50 MB

const std::filesystem::path& bench_folder() {
  return corvel::bench::private_data_folder();
}

// Figures as a camera or plotting program leaves them: bytes that do not compress.
std::vector<ProjectFile> figures() {
  std::mt19937_64 random(20261217);
  std::vector<ProjectFile> files;
  for (std::size_t i = 0; i < kFigures; ++i) {
    std::string bytes(kFigureBytes, '\0');
    for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8) {
      const std::uint64_t value = random();
      std::memcpy(bytes.data() + at, &value, 8);
    }
    files.push_back({"figures/fig" + std::to_string(i) + ".png", file_bytes(std::move(bytes))});
  }
  return files;
}

CorvelDocument paper(bool with_figures) {
  CorvelDocument document = sample();
  if (with_figures) document.latex_project.files = figures();
  // A few snapshots, as a paper that has been worked on has; they share the figures.
  for (int i = 0; i < 5; ++i) {
    document.snapshots.push_back({"2026-01-01T00:00:00+00:00", "Before LaTeX compile",
                                  document.sections, document.latex_project});
  }
  return document;
}

std::filesystem::path vault_for(bool with_figures) {
  return bench_folder() / (with_figures ? "with" : "without") / "vault.corveldpapi";
}

// Saves after each one-character edit of main.tex, the first save (which stores the figures)
// made before the clock runs.
template <class Write>
void edit_and_write(benchmark::State& state, Write write) {
  const bool with_figures = state.range(0) != 0;
  CorvelDocument document = paper(with_figures);
  const auto vault = vault_for(with_figures);
  if (auto first = save_document(document, vault); !first)
    state.SkipWithError(first.error().c_str());
  for (auto _ : state) {
    document.latex_project.main_tex.push_back('%');
    auto written = write(document, vault);
    if (!written) state.SkipWithError(written.error().c_str());
  }
  remove_recovery_copy(vault);
  state.SetLabel(with_figures ? "50 MB of figures" : "no figures");
}

void BM_SaveAfterOneCharacterEdit(benchmark::State& state) {
  edit_and_write(state, [](const CorvelDocument& document, const std::filesystem::path& vault) {
    return save_document(document, vault);
  });
}
BENCHMARK(BM_SaveAfterOneCharacterEdit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RecoveryCopyAfterOneCharacterEdit(benchmark::State& state) {
  edit_and_write(state, [](const CorvelDocument& document, const std::filesystem::path& vault) {
    return save_recovery_copy(document, vault);
  });
}
BENCHMARK(BM_RecoveryCopyAfterOneCharacterEdit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

double resident_mb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1e6;
}

// The vault with 50 MB of figures and five snapshots naming them, loaded fresh: what the
// process then holds more than before.
void BM_MemoryOfLoadedFigures(benchmark::State& state) {
  const auto vault = vault_for(true);
  {
    const CorvelDocument document = paper(true);
    if (auto saved = save_document(document, vault); !saved) {
      state.SkipWithError(saved.error().c_str());
      return;
    }
  }
  double added = 0;
  for (auto _ : state) {
    const double before = resident_mb();
    auto loaded = load_document(vault);
    if (!loaded || !*loaded) {
      state.SkipWithError("the vault did not load");
      return;
    }
    added = resident_mb() - before;
    benchmark::DoNotOptimize(loaded);
  }
  state.counters["added_MB"] = added;
  state.counters["figures_MB"] = static_cast<double>(kFigures * kFigureBytes) / 1e6;
}
BENCHMARK(BM_MemoryOfLoadedFigures)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
