#include "latex/log_runs.hpp"

#include <algorithm>
#include <array>

#include "text/lines.hpp"
#include "text/utf8.hpp"

namespace corvel {
namespace {

constexpr std::array<std::string_view, 6> kPrograms = {"latexmk",  "pdflatex", "xelatex",
                                                       "lualatex", "bibtex",   "biber"};

// "pdflatex", "/usr/bin/pdflatex", "C:\texlive\bin\pdflatex.exe" all name pdflatex.
std::string_view program_name(std::string_view word) {
  const std::size_t slash = word.find_last_of("/\\");
  if (slash != std::string_view::npos) word.remove_prefix(slash + 1);
  if (word.size() > 4) {
    std::string extension(word.substr(word.size() - 4));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return static_cast<char>(c | 0x20); });
    if (extension == ".exe") word.remove_suffix(4);
  }
  return word;
}

bool known_program(std::string_view name) {
  return std::find(kPrograms.begin(), kPrograms.end(), name) != kPrograms.end();
}

LogSource source_of(std::string_view program) {
  if (program == "bibtex") return LogSource::Bibtex;
  if (program == "biber") return LogSource::Biber;
  if (program == "latexmk") return LogSource::Latexmk;
  return LogSource::Engine;
}

// The program a "> program arguments" line of the pipeline names, if it is one of the six.
std::optional<std::string_view> step_program(std::string_view line) {
  if (!line.starts_with("> ")) return std::nullopt;
  line.remove_prefix(2);
  const std::string_view name = program_name(line.substr(0, line.find(' ')));
  if (!known_program(name)) return std::nullopt;
  return name;
}

// The program of latexmk's "Running 'pdflatex  -file-line-error ... "main.tex"'" line.
std::optional<std::string_view> latexmk_running(std::string_view line) {
  if (!line.starts_with("Running '")) return std::nullopt;
  line.remove_prefix(9);
  if (!line.empty() && line.front() == '"') {
    line.remove_prefix(1);
    line = line.substr(0, line.find('"'));
  } else {
    line = line.substr(0, line.find(' '));
  }
  return program_name(line);
}

// latexmk's own lines, which end a program run it started.
bool latexmk_own(std::string_view line) {
  return line.starts_with("Latexmk: ") || line.starts_with("Collected error summary") ||
         line.starts_with("Run number ") || line.starts_with("Rule '");
}

std::string_view first_word(std::string_view text) {
  return program_name(text.substr(0, text.find(' ')));
}

// The text between the first pair of single quotes after `from`.
std::optional<std::string_view> quoted(std::string_view text, std::size_t from = 0) {
  const std::size_t open = text.find('\'', from);
  if (open == std::string_view::npos) return std::nullopt;
  const std::size_t close = text.find('\'', open + 1);
  if (close == std::string_view::npos) return std::nullopt;
  return text.substr(open + 1, close - open - 1);
}

}  // namespace

std::vector<LogRun> log_runs(std::span<const std::string_view> lines) {
  std::vector<LogRun> runs;
  LogRun current;
  bool in_latexmk = false;  // inside a latexmk step, whether in one of its runs or its own text
  const auto start = [&](LogSource source, std::string_view program, std::size_t first) {
    if (current.last > current.first) runs.push_back(current);
    current = {source, std::string(program), first, first};
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (const auto program = step_program(line)) {
      start(source_of(*program), *program, i + 1);
      in_latexmk = *program == "latexmk";
      continue;
    }
    // A step ends with its exit status, or with the line saying it could not start.
    if (current.source != LogSource::Pipeline &&
        (line.starts_with("exit: ") || line.starts_with("Could not run "))) {
      current.last = i + 1;
      start(LogSource::Pipeline, "", i + 1);
      in_latexmk = false;
      continue;
    }
    if (in_latexmk) {
      if (const auto program = latexmk_running(line)) {
        start(source_of(*program), *program, i + 1);
        continue;
      }
      if (current.source != LogSource::Latexmk && latexmk_own(line)) {
        start(LogSource::Latexmk, "latexmk", i);
      }
    }
    current.last = i + 1;
  }
  if (current.last > current.first) runs.push_back(current);
  return runs;
}

std::vector<LogRun> last_runs(std::span<const std::string_view> lines) {
  const std::vector<LogRun> runs = log_runs(lines);
  // From the end: a program's run is its last when no later one was seen.
  std::vector<LogRun> kept;
  std::vector<std::string_view> seen;
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    if (run->source != LogSource::Pipeline) {
      if (std::find(seen.begin(), seen.end(), run->program) != seen.end()) continue;
      seen.push_back(run->program);
    }
    kept.push_back(*run);
  }
  std::reverse(kept.begin(), kept.end());
  return kept;
}

std::optional<FailedStep> latexmk_failure(std::string_view output) {
  const std::vector<std::string_view> lines = text::split_lines(output);
  // The summary at the end names the rule that failed: "  bibtex main: gave an error".
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].starts_with("Collected error summary") || i + 1 >= lines.size()) continue;
    const std::string_view entry = utf8::trim(lines[i + 1]);
    const std::size_t colon = entry.find(": ");
    if (colon == std::string_view::npos) break;
    return FailedStep{std::string(first_word(entry.substr(0, colon))),
                      std::string(utf8::trim(entry.substr(colon + 2)))};
  }
  // Without a summary: a rule whose input files are missing, or one that never settled.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    constexpr std::string_view kWontRun = "Latexmk: I WON'T RUN ";
    if (line.starts_with(kWontRun)) {
      const auto rule = quoted(line, kWontRun.size());
      if (!rule) continue;
      std::string reason = "latexmk did not run it: missing";
      for (std::size_t j = i + 1; j < lines.size() && lines[j].starts_with("  "); ++j) {
        reason += ' ';
        reason += utf8::trim(lines[j]);
      }
      return FailedStep{std::string(first_word(*rule)), std::move(reason)};
    }
    if (line.starts_with("Latexmk: Failure in processing file") && i + 1 < lines.size()) {
      const std::string_view next = utf8::trim(lines[i + 1]);
      const auto rule = quoted(next);
      if (!rule) continue;
      return FailedStep{std::string(first_word(*rule)),
                        std::string(utf8::trim(next.substr(rule->size() + 2)))};
    }
  }
  return std::nullopt;
}

}  // namespace corvel
