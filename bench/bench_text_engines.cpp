// Text engines the window runs every frame: the privacy preview and the LaTeX views.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "latex/diagnostics.hpp"
#include "latex/source_analysis.hpp"
#include "privacy/preview.hpp"
#include "text/utf8.hpp"

namespace corvel {
namespace {

// Several pool words are multi-byte UTF-8 ("données", "Größe", "naïve", "İstanbul"), so the
// generated text's character count and byte count differ.
const std::vector<std::string> kWords = {
    "sleep",    "regularity", "attention", "planning", "students", "the",    "of",     "and",
    "weekly",   "reflection", "baseline",  "analysis", "données",  "Größe",  "naïve",  "results",
    "İstanbul", "model",      "variance",  "cohort",   "sample",   "effect", "signal", "2024"};

// Joins `count` random pool words with no leading separator. Roughly one separator in nine (rng()
// % 9 == 0) is a newline and the rest are spaces. The output is fixed for a given generator state.
std::string words(std::mt19937& rng, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (i) out += (rng() % 9 == 0) ? "\n" : " ";
    out += kWords[rng() % kWords.size()];
  }
  return out;
}

struct PreviewInput {
  CorvelDocument document;
  DocumentSection section;
};

// A 100,000-character section and 200 terms, a tenth of which occur in it.
const PreviewInput& preview_input() {
  // A function-local static, so the input is built once on first use and shared by every preview
  // benchmark, outside any timing. Seed 7 makes the text identical from run to run.
  static const PreviewInput input = [] {
    std::mt19937 rng(7);
    PreviewInput in;
    std::vector<std::string> occurring;
    for (int i = 0; i < 200; ++i) {
      std::string term;
      // Term shapes rotate with i % 4: a titled name of three words, "Institute" with a number, a
      // two-word dataset name, and a single token.
      switch (i % 4) {
        case 0:
          term = "Dr. Person" + std::to_string(i) + " Surname";
          break;
        case 1:
          term = "Institute " + std::to_string(i);
          break;
        case 2:
          term = "Cohort" + std::to_string(i) + " dataset";
          break;
        default:
          term = "Codename" + std::to_string(i);
          break;
      }
      // Indices 0, 10, …, 190 give 20 occurring terms. Since i % 4 alternates between 0 and 2 for
      // those indices, they are only the "Dr. Person…" and "Cohort… dataset" shapes.
      if (i % 10 == 0) occurring.push_back(term);
      in.document.sensitive_terms.push_back(term);
    }
    std::string text;
    std::size_t n = 0;
    // The count is in characters, not bytes, because of the multi-byte words. It is checked only
    // after each 40-word round, so the text overshoots 100,000 and is trimmed below.
    while (utf8::char_count(text) < 100000) {
      text += words(rng, 40);
      text += ' ';
      // Cycles through the 20 occurring terms in order. n is incremented here, before the test on
      // the next line.
      text += occurring[n++ % occurring.size()];
      text += (n % 5 == 0) ? " mail author" + std::to_string(n) + "@uni.example, DS-" +
                                 std::to_string(n) + ".\n\n"
                           : ". ";
    }
    in.section = {"results",
                  "Results",
                  SectionKind::Results,
                  std::string(utf8::first_chars(text, 100000)),
                  {}};
    return in;
  }();
  return input;
}

struct LatexInput {
  LatexProject project;
};

// About 1 MB of main.tex, 1,000 bibliography entries and a 10,000-line compile log.
const LatexInput& latex_input() {
  // Built once like the preview input, with seed 11 so the LaTeX text is the same on every run.
  static const LatexInput input = [] {
    std::mt19937 rng(11);
    LatexInput in;
    std::string& tex = in.project.main_tex;
    tex = "\\documentclass[11pt]{article}\n\\usepackage{amsmath}\n\\begin{document}\n";
    int section = 0;
    // Measured in bytes here. The check runs only after each whole section, so main.tex ends
    // slightly over 1,000,000 bytes before the closing lines are added.
    while (tex.size() < 1'000'000) {
      ++section;
      // Every section title contains a nested braced group, "{GPU}", inside \section{…}.
      tex += "\\section{Section " + std::to_string(section) + " on {GPU} methods}\n";
      tex += "\\label{sec:" + std::to_string(section) + "}\n";
      for (int p = 0; p < 6; ++p) {
        // Citation keys are drawn from key0 to key1199, while the bibliography defines only key0
        // to key999. About one key in six (200 of 1,200) therefore names no entry.
        tex += words(rng, 60) + " \\cite{key" + std::to_string(rng() % 1200) + ", key" +
               std::to_string(rng() % 1200) + "} and \\textbf{" + words(rng, 3) +
               "} with $x_i^2$ \\emph{" + words(rng, 2) + "}.\n\n";
      }
      // Every third section adds a subsection and a labelled equation, so labels come in both sec:
      // and eq: forms.
      if (section % 3 == 0) {
        tex += "\\subsection{Details " + std::to_string(section) + "}\n" + words(rng, 80) + "\n";
        tex +=
            "\\begin{equation}\\label{eq:" + std::to_string(section) + "} a = b \\end{equation}\n";
      }
    }
    tex += "\\bibliography{references}\n\\end{document}\n";
    // Entries key0 to key999 have years from 1990 + i % 35, that is 1990 to 2024, and titles with
    // braces nested inside the title field.
    for (int i = 0; i < 1000; ++i) {
      in.project.bibliography += "@article{key" + std::to_string(i) +
                                 ",\n  title = {A {GPU} study of " + words(rng, 6) +
                                 "},\n  author = {Doe, Jane and Roe, Rick},\n  journal = {J},\n"
                                 "  year = " +
                                 std::to_string(1990 + i % 35) + "\n}\n\n";
    }
    // Ten line shapes cover file-open traces, citation and package warnings, over- and underfull
    // boxes, page counters, file:line errors with their l. context line, a fatal LaTeX error and
    // the output summary.
    const std::vector<std::string> log_lines = {
        "(/usr/share/texlive/texmf-dist/tex/latex/base/size10.clo)",
        "LaTeX Warning: Citation `key12' on page 3 undefined on input line 120.",
        "Overfull \\hbox (12.1pt too wide) in paragraph at lines 80--81",
        "[3] [4] [5]",
        "./main.tex:412: Undefined control sequence.",
        "l.412 Here \\undefinedmacro",
        "./main.tex:9: Package hyperref Warning: Token not allowed in a PDF string",
        "Underfull \\hbox (badness 10000) in paragraph at lines 200--201",
        "! LaTeX Error: File `missing.sty' not found.",
        "Output written on main.pdf (12 pages, 123456 bytes).",
    };
    for (int i = 0; i < 10000; ++i) {
      in.project.compile_log += log_lines[rng() % log_lines.size()];
      in.project.compile_log += '\n';
    }
    return in;
  }();
  return input;
}

void BM_BuildPreviewSafeCloud(benchmark::State& state) {
  const PreviewInput& in = preview_input();
  for (auto _ : state) {
    benchmark::DoNotOptimize(build_preview(in.document, in.section, ReviewAction::RewriteFormal,
                                           PrivacyRoute::SafeCloud));
  }
  // Throughput counts the section's bytes, not its 100,000 characters.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.section.content.size()));
}
BENCHMARK(BM_BuildPreviewSafeCloud)->Unit(benchmark::kMicrosecond);

// Same input as the SafeCloud benchmark, with only the route changed, so the two times compare the
// routes directly.
void BM_BuildPreviewLocalOnly(benchmark::State& state) {
  const PreviewInput& in = preview_input();
  for (auto _ : state) {
    benchmark::DoNotOptimize(build_preview(in.document, in.section, ReviewAction::RewriteFormal,
                                           PrivacyRoute::LocalOnly));
  }
}
BENCHMARK(BM_BuildPreviewLocalOnly)->Unit(benchmark::kMicrosecond);

void BM_Outline(benchmark::State& state) {
  const std::string& tex = latex_input().project.main_tex;
  // Outline, labels and word count each scan the same main.tex of about 1 MB, so their byte
  // throughputs are directly comparable.
  for (auto _ : state) benchmark::DoNotOptimize(extract_outline(tex));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(tex.size()));
}
BENCHMARK(BM_Outline)->Unit(benchmark::kMicrosecond);

void BM_Labels(benchmark::State& state) {
  const std::string& tex = latex_input().project.main_tex;
  for (auto _ : state) benchmark::DoNotOptimize(extract_labels(tex));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(tex.size()));
}
BENCHMARK(BM_Labels)->Unit(benchmark::kMicrosecond);

void BM_WordCount(benchmark::State& state) {
  const std::string& tex = latex_input().project.main_tex;
  for (auto _ : state) benchmark::DoNotOptimize(tex_word_count(tex));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(tex.size()));
}
BENCHMARK(BM_WordCount)->Unit(benchmark::kMicrosecond);

void BM_BibEntries(benchmark::State& state) {
  const std::string& bib = latex_input().project.bibliography;
  // No byte count is set here, so the result is time per call over the 1,000 entries.
  for (auto _ : state) benchmark::DoNotOptimize(extract_bib_entries(bib));
}
BENCHMARK(BM_BibEntries)->Unit(benchmark::kMicrosecond);

void BM_Preflight(benchmark::State& state) {
  const LatexProject& project = latex_input().project;
  for (auto _ : state) benchmark::DoNotOptimize(preflight_diagnostics(project));
}
BENCHMARK(BM_Preflight)->Unit(benchmark::kMicrosecond);

void BM_LogDiagnostics(benchmark::State& state) {
  const std::string& log = latex_input().project.compile_log;
  for (auto _ : state) benchmark::DoNotOptimize(extract_diagnostics(log));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(log.size()));
}
BENCHMARK(BM_LogDiagnostics)->Unit(benchmark::kMicrosecond);

// Everything one frame of the window derives from the texts.
void BM_FrameTotal(benchmark::State& state) {
  const PreviewInput& preview = preview_input();
  const LatexProject& project = latex_input().project;
  // One iteration runs every engine once on the shared inputs, so its time can be set against the
  // sum of the single-engine benchmarks above.
  for (auto _ : state) {
    benchmark::DoNotOptimize(build_preview(preview.document, preview.section,
                                           ReviewAction::RewriteFormal, PrivacyRoute::SafeCloud));
    benchmark::DoNotOptimize(extract_outline(project.main_tex));
    benchmark::DoNotOptimize(extract_labels(project.main_tex));
    benchmark::DoNotOptimize(tex_word_count(project.main_tex));
    benchmark::DoNotOptimize(extract_bib_entries(project.bibliography));
    benchmark::DoNotOptimize(preflight_diagnostics(project));
    benchmark::DoNotOptimize(extract_diagnostics(project.compile_log));
  }
}
BENCHMARK(BM_FrameTotal)->Unit(benchmark::kMicrosecond);

// What a frame would pay on a cache hit: comparing every input text with the copy the cached
// results were computed from (the same inputs, in separate buffers).
void BM_CacheHitCompare(benchmark::State& state) {
  const PreviewInput& preview = preview_input();
  const LatexProject& project = latex_input().project;
  // The copies are made before the loop, so each comparison reads two distinct buffers rather than
  // one string against itself.
  const PreviewInput preview_copy = preview;
  const LatexProject project_copy = project;
  for (auto _ : state) {
    // Every pair is equal, so the && chain never stops early and each string comparison runs over
    // its full length, the most a cache hit can cost.
    bool same = preview.section == preview_copy.section &&
                preview.document.sensitive_terms == preview_copy.document.sensitive_terms &&
                project.main_tex == project_copy.main_tex &&
                project.bibliography == project_copy.bibliography &&
                project.compile_log == project_copy.compile_log;
    benchmark::DoNotOptimize(same);
  }
}
BENCHMARK(BM_CacheHitCompare)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace corvel
