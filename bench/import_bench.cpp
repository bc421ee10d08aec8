// Importing and exporting the large paper with 20 figures (about 50 MB), from a zip and from a
// folder. The fixture is written once per run by bench/fixtures/large_paper.py.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "archive/project_export.hpp"
#include "archive/project_import.hpp"
#include "archive/zip_writer.hpp"
#include "platform/files.hpp"
#include "platform/process.hpp"

namespace {

namespace fs = std::filesystem;
using namespace corvel;

// root is the run's temporary folder. folder is the generated project, zip is the archive written
// from it, and bytes totals its regular files.
struct Fixture {
  fs::path root;
  fs::path folder;
  fs::path zip;
  std::uint64_t bytes = 0;
};

// Where the fixture was written, once it was: removed when the program ends.
fs::path written_root;

const Fixture& fixture() {
  static const Fixture made = [] {
    Fixture f;
    std::random_device device;
    // A random suffix keeps separate runs from sharing one folder.
    f.root = fs::temp_directory_path() / ("corvel-import-bench-" + std::to_string(device()));
    // Set as soon as the path is chosen, so Cleanup has the folder to remove.
    written_root = f.root;
    f.folder = f.root / "large-paper";
    fs::create_directories(f.folder);
    const std::vector<std::string> args = {CORVEL_SOURCE_DIR "/bench/fixtures/large_paper.py",
                                           f.folder.string(), "--figures", "20"};
    auto ran = platform::run_process(f.root, "python3", args);
    // Without the generated project there is nothing to benchmark, so the process stops.
    if (!ran || !ran->exited_zero) std::abort();
    std::vector<ProjectFile> files;
    // Only regular files are kept. Each one's name is its path relative to the project folder,
    // with forward slashes, and becomes its name inside the zip.
    for (const auto& item : fs::recursive_directory_iterator(f.folder)) {
      if (!item.is_regular_file()) continue;
      auto bytes = platform::read_file(item.path());
      if (!bytes) std::abort();
      // This uncompressed total is the byte count reported by the import and export benchmarks
      // alike, so zip and folder throughputs are comparable.
      f.bytes += bytes->size();
      files.push_back({item.path().lexically_relative(f.folder).generic_string(),
                       file_bytes(std::move(*bytes))});
    }
    f.zip = f.root / "large-paper.zip";
    if (!archive::write_zip(f.zip, files)) std::abort();
    return f;
  }();
  return made;
}

// Shared by both import benchmarks. Each iteration scans the source with default options and then
// builds the import.
void import_from(benchmark::State& state, const fs::path& source) {
  for (auto _ : state) {
    auto scan = archive::scan_project(source, {});
    if (!scan) {
      state.SkipWithError(scan.error().c_str());
      // Returning after the skip leaves the loop at once instead of continuing to use a failed
      // scan.
      return;
    }
    // front() requires the scan to have found at least one main-file candidate, and the first one
    // is always the one used.
    auto imported = archive::build_import(*scan, scan->main_candidates.front());
    benchmark::DoNotOptimize(imported);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fixture().bytes));
}

void BM_ImportZip(benchmark::State& state) {
  import_from(state, fixture().zip);
}
BENCHMARK(BM_ImportZip)->Unit(benchmark::kMillisecond);

void BM_ImportFolder(benchmark::State& state) {
  import_from(state, fixture().folder);
}
BENCHMARK(BM_ImportFolder)->Unit(benchmark::kMillisecond);

void BM_ExportZip(benchmark::State& state) {
  // The project is imported once before the clock starts, so only export is timed.
  auto scan = archive::scan_project(fixture().zip, {});
  if (!scan) {
    state.SkipWithError(scan.error().c_str());
    return;
  }
  const auto project = archive::build_import(*scan, scan->main_candidates.front()).project;
  const fs::path target = fixture().root / "export.zip";
  for (auto _ : state) {
    // Every iteration writes to the same target path, replacing the previous export.
    auto written = archive::write_export(target, archive::export_files(project, std::nullopt, true),
                                         {.zip = true, .strip_comments = true});
    if (!written) state.SkipWithError(written.error().c_str());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fixture().bytes));
}
BENCHMARK(BM_ExportZip)->Unit(benchmark::kMillisecond);

// A global whose destructor runs at normal program exit and removes the whole fixture folder. The
// error_code overload keeps a failed removal from throwing.
struct Cleanup {
  ~Cleanup() {
    std::error_code ignored;
    if (!written_root.empty()) fs::remove_all(written_root, ignored);
  }
} cleanup;

}  // namespace
