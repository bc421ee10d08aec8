// Every scanner runs on each edit of the source (and the masking on every chat message, over the
// whole draft), so none may take quadratic time on any text: fed its worst input, twice the text
// must take well under four times as long.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "latex/diagnostics.hpp"
#include "latex/source_analysis.hpp"
#include "privacy/sensitive_masking.hpp"

namespace corvel {
namespace {

using Scan = std::function<void(std::string_view)>;

// `unit` repeated up to `bytes`, then `tail`.
std::string repeated(std::string_view unit, std::size_t bytes, std::string_view tail = {}) {
  std::string text;
  text.reserve(bytes + tail.size());
  while (text.size() + unit.size() <= bytes) text += unit;
  text += tail;
  return text;
}

struct WorstInput {
  const char* scanner;
  const char* shape;
  std::function<std::string(std::size_t)> make;
  Scan scan;
  // The larger measure: the masking reads every character through Unicode normalisation, which
  // the sanitizers make slow, so a quarter of the text keeps its run short.
  std::size_t large_bytes = 1 << 20;
};

// Keeps the optimiser from dropping a result.
std::size_t sink = 0;

Scan outline = [](std::string_view text) { sink += extract_outline(text).size(); };
Scan labels = [](std::string_view text) { sink += extract_labels(text).size(); };
Scan cited = [](std::string_view text) { sink += extract_cited_keys(text).size(); };
Scan words = [](std::string_view text) { sink += tex_word_count(text); };
Scan bibliography = [](std::string_view text) { sink += extract_bib_entries(text).size(); };
Scan log = [](std::string_view text) { sink += extract_diagnostics(text).size(); };
// The log read against a main.tex: the log itself, so every place it names is there to find.
Scan placed_log = [](std::string_view text) { sink += extract_diagnostics(text, text).size(); };
Scan preflight_of_tex = [](std::string_view text) {
  LatexProject project;
  project.main_tex = text;
  project.bibliography = "@article{k, title={T}}";
  sink += preflight_diagnostics(project).size();
};
Scan masking = [](std::string_view text) {
  Masker masker(std::vector<MaskingTerm>{{"Ilse Brandt", "[PERSON_1]"}});
  sink += masker.mask(text).size();
};
Scan preflight_of_bib = [](std::string_view text) {
  LatexProject project;
  project.main_tex = "\\begin{document}\\cite{k}\\end{document}";
  project.bibliography = text;
  sink += preflight_diagnostics(project).size();
};

const std::vector<WorstInput>& worst_inputs() {
  static const std::vector<WorstInput> inputs = {
      {"outline", "unclosed headings on one line",
       [](std::size_t n) { return repeated("\\section{\\part{\\chapter{", n); }, outline},
      {"outline", "deep nesting", [](std::size_t n) { return "\\section{" + repeated("{", n); },
       outline},
      {"labels", "unclosed label", [](std::size_t n) { return repeated("\\label{", n); }, labels},
      {"labels", "near misses on one line",
       [](std::size_t n) { return repeated("\\labe{\\label", n, "{x}"); }, labels},
      {"cited keys", "unclosed optional arguments",
       [](std::size_t n) { return repeated("\\cite[", n); }, cited},
      {"cited keys", "braces open in optional arguments",
       [](std::size_t n) { return repeated("\\cite[{]", n); }, cited},
      {"cited keys", "nested optional arguments",
       [](std::size_t n) { return repeated("\\cite[", n, "]{k}"); }, cited},
      {"cited keys", "unclosed keys", [](std::size_t n) { return repeated("\\citep{", n); }, cited},
      {"word count", "command names", [](std::size_t n) { return repeated("\\a\\b{c} d", n); },
       words},
      {"word count", "long non-ASCII word", [](std::size_t n) { return repeated("é", n); }, words},
      {"bibliography", "entries without commas", [](std::size_t n) { return repeated("@a{", n); },
       bibliography},
      {"bibliography", "one entry of unclosed fields",
       [](std::size_t n) { return "@a{k," + repeated("title = {", n); }, bibliography},
      {"bibliography", "field names without values",
       [](std::size_t n) { return "@a{k," + repeated("title author year ", n); }, bibliography},
      {"preflight", "unclosed optional arguments",
       [](std::size_t n) { return repeated("\\cite[", n); }, preflight_of_tex},
      {"preflight", "braces open in optional arguments",
       [](std::size_t n) { return repeated("\\citep[{]", n); }, preflight_of_tex},
      {"preflight", "entries without commas", [](std::size_t n) { return repeated("@a{", n); },
       preflight_of_bib},
      {"masking", "dash-joined prefixes", [](std::size_t n) { return repeated("ds-", n, "1"); },
       masking, 256 << 10},
      {"masking", "dash-joined prefixes and digits",
       [](std::size_t n) { return repeated("irb-ds-1-", n); }, masking, 256 << 10},
      {"masking", "unclosed spacing groups", [](std::size_t n) { return repeated("\\hspace{", n); },
       masking, 256 << 10},
      {"masking", "a list of identifiers",
       [](std::size_t n) { return repeated("DS-2024, IRB-7712/", n); }, masking, 256 << 10},
      {"masking", "digit groups that never end", [](std::size_t n) { return repeated("0 12 ", n); },
       masking, 256 << 10},
      {"masking", "a list of telephone numbers",
       [](std::size_t n) { return repeated("+49 (0)30 1234567 ext. 1, ", n); }, masking, 256 << 10},
      {"masking", "open parentheses and plus signs",
       [](std::size_t n) { return repeated("(+(0", n); }, masking, 256 << 10},
      {"log", "one long line", [](std::size_t n) { return repeated("!./main.tex:9 Warning", n); },
       log},
      {"log", "many short lines",
       [](std::size_t n) { return repeated("./main.tex:123456789012345678901234: x\n", n); }, log},
      {"log", "many program runs",
       [](std::size_t n) { return repeated("\n> pdflatex a\n! x\n> bibtex b\nWarning--y\n", n); },
       log},
      {"placed log", "runaway arguments",
       [](std::size_t n) {
         return repeated("Runaway argument?\n{a\n! File ended while scanning use of \\f.\n\\f{a\n",
                         n);
       },
       placed_log},
      {"placed log", "missing databases and characters",
       [](std::size_t n) {
         return "\n> bibtex main\n" + repeated(
                                          "I couldn't open database file x.bib\n\\bibliography{x}\n"
                                          "Missing character: There is no z (U+007A) in font f!\n",
                                          n);
       },
       placed_log},
  };
  return inputs;
}

double best_seconds(const WorstInput& input, const std::string& text) {
  double best = 1e9;
  for (int repetition = 0; repetition < 5; ++repetition) {
    const auto started = std::chrono::steady_clock::now();
    input.scan(text);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    best = std::min(best, took.count());
  }
  return best;
}

// Twice the text in under three times the time (the best of a few runs, since the machine is
// shared); below `floor` seconds the clock says nothing either way.
struct Doubling {
  double single = 0;
  double twice = 0;
  double floor = 0;
  bool linear() const { return twice < 3 * single || twice < floor; }
};

Doubling measure(const WorstInput& input, std::size_t bytes, double floor) {
  const std::string single = input.make(bytes);
  const std::string twice = input.make(2 * bytes);
  Doubling doubling;
  // A noisy neighbour (a parallel test drawing a window with a software renderer on every core)
  // can spoil several measurements in a row; a quadratic scan fails every one.
  for (int attempt = 0; attempt < 8 && (attempt == 0 || !doubling.linear()); ++attempt) {
    doubling = {best_seconds(input, single), best_seconds(input, twice), floor};
  }
  return doubling;
}

TEST(ScannerLinearity, TwiceTheWorstInputTakesUnderThreeTimesAsLong) {
  for (const WorstInput& input : worst_inputs()) {
    SCOPED_TRACE(std::string(input.scanner) + ": " + input.shape);
    // A quick look at 64 KiB first, so a quadratic scan fails in seconds rather than minutes.
    const Doubling small = measure(input, 64 << 10, 0.05);
    ASSERT_TRUE(small.linear()) << small.single << " s for 64 KiB, " << small.twice
                                << " s for 128 KiB";
    const std::size_t kib = input.large_bytes >> 10;
    const Doubling large = measure(input, input.large_bytes, 0.02);
    EXPECT_TRUE(large.linear()) << large.single << " s for " << kib << " KiB, " << large.twice
                                << " s for " << 2 * kib << " KiB";
    std::printf("%-13s %-36s %4zu KiB %8.4f s  %4zu KiB %8.4f s  ratio %.2f\n", input.scanner,
                input.shape, kib, large.single, 2 * kib, large.twice, large.twice / large.single);
  }
}

}  // namespace
}  // namespace corvel
