// Spelling on a worker: the full check of the large paper's main.tex (about 320 KB) and of a
// 1 MB main.tex, cold (the first check after the dictionary loads) and warm (the check after an
// edit: only the edited paragraph is read again); the prose scanner alone; and the memory the
// loaded en-US dictionary takes.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>

#include "spelling/checker.hpp"
#include "spelling/dictionaries.hpp"
#include "spelling/findings.hpp"
#include "spelling/scanners.hpp"
#include "text/splice.hpp"

namespace {

using namespace corvel::spelling;

// The large paper the generator writes, made once per run.
const std::string& large_paper() {
  static const std::string text = [] {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("corvel-spelling-bench-" + std::to_string(::getpid()));
    const std::string command =
        "python3 " CORVEL_BENCH_FIXTURES "/large_paper.py '" + folder.string() + "' >/dev/null";
    if (std::system(command.c_str()) != 0) std::abort();
    std::ifstream in(folder / "main.tex", std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    std::filesystem::remove_all(folder);
    return bytes;
  }();
  return text;
}

// The large paper over and over, cut at 1 MiB.
const std::string& megabyte_source() {
  static const std::string text = [] {
    std::string out;
    while (out.size() < 1024 * 1024) out += large_paper();
    out.resize(1024 * 1024);
    return out;
  }();
  return text;
}

const std::string& source(int which) {
  return which == 0 ? large_paper() : megabyte_source();
}

Dictionary en_us() {
  const auto found = find_dictionaries(dictionary_folders());
  const auto it = std::ranges::find(found, "en_US", &Dictionary::name);
  if (it == found.end()) std::abort();
  return *it;
}

void BM_ScanMainTex(benchmark::State& state) {
  const std::string& text = source(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(latex_words(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ScanMainTex)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The first check of a text with a dictionary just loaded: every distinct word goes to Hunspell.
void BM_FullCheckCold(benchmark::State& state) {
  const std::string& text = source(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto checker = Checker::open(en_us()).value();
    state.ResumeTiming();
    benchmark::DoNotOptimize(misspellings(text, TextKind::Latex, *checker, {}));
    state.PauseTiming();
    checker.reset();
    state.ResumeTiming();
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_FullCheckCold)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// What the check after a one-word edit costs on its worker, as the app runs it: the change found
// by comparing the texts, the edited paragraph read again, its words looked up.
void BM_RecheckAfterOneWordEdit(benchmark::State& state) {
  const std::string& original = source(static_cast<int>(state.range(0)));
  auto checker = Checker::open(en_us()).value();
  const LatexScan scan = scan_latex(original);
  misspelt_among(scan.words, *checker, {});
  const std::size_t at = original.find(" the ", original.size() / 2) + 1;
  std::string edited = original;
  int edit = 0;
  for (auto _ : state) {
    state.PauseTiming();
    edited.replace(at, 3, std::string(1, static_cast<char>('a' + edit++ % 26)) + "he");
    state.ResumeTiming();
    const corvel::text::Splice splice = corvel::text::splice_between(original, edited);
    const LatexRescan rescan =
        rescan_latex(scan.resume_points, edited, splice.pos, splice.removed, splice.inserted);
    benchmark::DoNotOptimize(misspelt_among(rescan.words, *checker, {}));
  }
}
BENCHMARK(BM_RecheckAfterOneWordEdit)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

std::int64_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::int64_t pages = 0;
  std::int64_t resident = 0;
  statm >> pages >> resident;
  return resident * ::sysconf(_SC_PAGESIZE);
}

// The resident memory the loaded en-US dictionary adds, in the "resident" counter.
void BM_LoadEnUsDictionary(benchmark::State& state) {
  std::int64_t added = 0;
  for (auto _ : state) {
    const std::int64_t before = resident_bytes();
    auto checker = Checker::open(en_us()).value();
    added = resident_bytes() - before;
    benchmark::DoNotOptimize(checker);
  }
  state.counters["resident_MiB"] = static_cast<double>(added) / (1024.0 * 1024.0);
}
BENCHMARK(BM_LoadEnUsDictionary)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
