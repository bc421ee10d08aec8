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

struct LatexDiagnostic {
  DiagnosticSeverity severity = DiagnosticSeverity::Info;
  std::optional<std::uint64_t> line;
  std::string message;

  bool operator==(const LatexDiagnostic&) const = default;
};

// Checks that need no TeX installation: document environment, cited versus available keys.
std::vector<LatexDiagnostic> preflight_diagnostics(const LatexProject& project);
// The same with the bibliography's entries already extracted (extract_bib_entries of
// project.bibliography), for callers that keep them.
std::vector<LatexDiagnostic> preflight_diagnostics(const LatexProject& project,
                                                   std::span<const BibEntry> entries);

// The errors and warnings a compile log reports, in log order.
std::vector<LatexDiagnostic> extract_diagnostics(std::string_view log);

// The main.tex line a log line names ("./main.tex:12: ..." names 12), if any.
std::optional<std::uint64_t> line_number_from_log(std::string_view line);

}  // namespace corvel
