#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "latex/failed_step.hpp"

namespace corvel {

// What wrote a part of a compile log.
enum class LogSource { Pipeline, Engine, Bibtex, Biber, Latexmk };

// One run of one program in a compile log: lines [first, last) of the log's lines.
struct LogRun {
  LogSource source = LogSource::Pipeline;
  std::string program;  // "pdflatex", "bibtex", ...; empty for the pipeline's own lines
  std::size_t first = 0;
  std::size_t last = 0;

  bool operator==(const LogRun&) const = default;
};

// The log's lines (text::split_lines) cut into runs: each step the pipeline ran (after its
// "> program arguments" line) up to its "exit: " line; within a latexmk step, each program run
// latexmk started and latexmk's own text around them; and the pipeline's own lines (the
// preflight report, a missing program's line) between steps. A log without step lines is one
// pipeline run.
std::vector<LogRun> log_runs(std::span<const std::string_view> lines);

// The runs diagnostics are taken from: of each program only its last run, so what an earlier pass
// reported and a later one no longer does is left out; latexmk's own text only after its last
// run; every pipeline run. In log order.
std::vector<LogRun> last_runs(std::span<const std::string_view> lines);

// The program whose failure latexmk's output reports (its error summary, a rule it would not
// run, a rule that needed too many passes), with latexmk's reason; none when it names none.
std::optional<FailedStep> latexmk_failure(std::string_view output);

}  // namespace corvel
