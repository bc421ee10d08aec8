#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "latex/source_analysis.hpp"
#include "model/document.hpp"

namespace corvel {

enum class DiagnosticSeverity { Error, Warning, Info };

// "Error", "Warning", "Info".
std::string_view label_of(DiagnosticSeverity severity);

// The file a diagnostic's line counts in.
enum class DiagnosticFile { MainTex, Bibliography };

struct LatexDiagnostic {
  DiagnosticSeverity severity = DiagnosticSeverity::Info;
  std::optional<std::uint64_t> line;
  std::string message;
  // main.tex, or references.bib for what BibTeX and Biber find there.
  DiagnosticFile file{DiagnosticFile::MainTex};
  // An engine that would typeset what the diagnostic is about, offered as a one-click switch.
  std::optional<LatexEngine> engine_fix{};
  // The project file the line counts in when TeX named one other than main.tex
  // ("sections/methods.tex"); empty for main.tex and references.bib.
  std::string project_file{};

  bool operator==(const LatexDiagnostic&) const = default;
};

// Checks that need no TeX installation: document environment, cited versus available keys.
std::vector<LatexDiagnostic> preflight_diagnostics(const LatexProject& project);
// The same with the bibliography's entries already extracted (extract_bib_entries of
// project.bibliography), for callers that keep them.
std::vector<LatexDiagnostic> preflight_diagnostics(const LatexProject& project,
                                                   std::span<const BibEntry> entries);

// The errors and warnings a compile log reports, in log order, each once: of each program only
// its last run counts (a warning an earlier pass gave and a later one no longer does is gone).
// TeX's, BibTeX's, Biber's and latexmk's messages, the characters a font lacked (one warning per
// font, with a way to fix it), the pipeline's own failures.
std::vector<LatexDiagnostic> extract_diagnostics(std::string_view log);
// The same for a log compiled from `main_tex`, which lets diagnostics point at lines TeX does
// not name: where a runaway argument began, the line naming a missing database file, the first
// character a font lacked.
std::vector<LatexDiagnostic> extract_diagnostics(std::string_view log, std::string_view main_tex);

// The main.tex line a log line names ("./main.tex:12: ..." names 12), if any.
std::optional<std::uint64_t> line_number_from_log(std::string_view line);
// The file a "file:line:" log line names, without "./" ("sections/methods.tex"), if any.
std::optional<std::string> file_from_log(std::string_view line);

}  // namespace corvel
