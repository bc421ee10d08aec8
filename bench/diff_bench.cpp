// Word and line diffs as the change review and the snapshot comparison run them.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "diff/hunks.hpp"
#include "platform/process.hpp"

namespace corvel {
namespace {

// The pool includes a LaTeX command and a word with a trailing comma, so tokens carry backslashes,
// braces and punctuation.
const std::vector<std::string> kWords = {
    "sleep",     "regularity", "attention", "planning", "students", "the",    "of",     "and",
    "weekly",    "reflection", "baseline",  "analysis", "données",  "Größe",  "naïve",  "results",
    "\\cite{a}", "model",      "variance",  "cohort",   "sample",   "effect", "signal", "2024,"};

struct Pair {
  std::string before;
  std::string after;
};

// Two sections of 10,000 words, one word in twenty replaced.
const Pair& sections() {
  // Seed 26 fixes the words and the replacement choices from run to run.
  static const Pair pair = [] {
    std::mt19937 rng(26);
    std::vector<std::string> words;
    for (int i = 0; i < 10000; ++i) words.push_back(kWords[rng() % kWords.size()]);
    Pair p;
    for (std::size_t i = 0; i < words.size(); ++i) {
      // No separator before the first word, ".\n" before every 40th word, otherwise a space. Both
      // texts get the same separators, so only words differ.
      const std::string sep = i == 0 ? "" : (i % 40 == 0 ? ".\n" : " ");
      p.before += sep + words[i];
      // About one word in twenty (rng() % 20 == 0) becomes "changed" in the after text. The draw
      // happens only here, interleaved with the loop.
      p.after += sep + (rng() % 20 == 0 ? "changed" : words[i]);
    }
    return p;
  }();
  return pair;
}

// The large paper's main.tex, and a copy with 200 of its lines edited.
const Pair& paper() {
  static const Pair pair = [] {
    const auto out = std::filesystem::temp_directory_path() / "corvel-diff-bench";
    std::filesystem::create_directories(out);
    const std::vector<std::string> args = {CORVEL_BENCH_FIXTURES "/large_paper.py", out.string()};
    auto ran = platform::run_process(out, "python3", args);
    if (!ran || !ran->exited_zero) throw std::runtime_error("large_paper.py failed");
    std::ifstream in(out / "main.tex", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    Pair p{text.str(), {}};
    // starts records the offset where each line begins. If the file ends in a newline, the last
    // entry equals the text's size.
    std::vector<std::size_t> starts = {0};
    for (std::size_t i = 0; i < p.before.size(); ++i) {
      if (p.before[i] == '\n') starts.push_back(i + 1);
    }
    const std::size_t step = starts.size() / 201;
    std::size_t from = 0;
    for (std::size_t k = 1; k <= 200; ++k) {
      const std::size_t line = k * step;
      // Copies everything up to the chosen line, writes "% edited line\n" in its place, and
      // resumes at the next line's start, so the original line is dropped.
      p.after += p.before.substr(from, starts[line] - from) + "% edited line\n";
      from = starts[line + 1];
    }
    p.after += p.before.substr(from);
    return p;
  }();
  return pair;
}

void BM_WordDiff10000Words5Percent(benchmark::State& state) {
  const Pair& p = sections();
  for (auto _ : state) benchmark::DoNotOptimize(diff::word_diff(p.before, p.after));
}
BENCHMARK(BM_WordDiff10000Words5Percent)->Unit(benchmark::kMillisecond);

void BM_LineDiffLargePaper200Lines(benchmark::State& state) {
  const Pair& p = paper();
  for (auto _ : state) benchmark::DoNotOptimize(diff::line_diff(p.before, p.after));
  // The counter reports the size of the original main.tex, not the edited copy.
  state.counters["bytes"] = static_cast<double>(p.before.size());
}
BENCHMARK(BM_LineDiffLargePaper200Lines)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvel
