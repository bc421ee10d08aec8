#include "latex/diagnostics.hpp"

#include <algorithm>
#include <limits>

#include "latex/source_analysis.hpp"
#include "text/lines.hpp"
#include "text/utf8.hpp"

namespace corvel {

std::string_view label_of(DiagnosticSeverity severity) {
  switch (severity) {
    case DiagnosticSeverity::Error:
      return "Error";
    case DiagnosticSeverity::Warning:
      return "Warning";
    case DiagnosticSeverity::Info:
      return "Info";
  }
  return "Info";
}

std::vector<LatexDiagnostic> preflight_diagnostics(const LatexProject& project) {
  std::vector<LatexDiagnostic> diagnostics;
  const std::string_view tex = project.main_tex;
  if (tex.find("\\begin{document}") == std::string_view::npos) {
    diagnostics.push_back({DiagnosticSeverity::Error, std::nullopt, "Missing \\begin{document}."});
  }
  if (tex.find("\\end{document}") == std::string_view::npos) {
    diagnostics.push_back({DiagnosticSeverity::Error, std::nullopt, "Missing \\end{document}."});
  }

  const std::vector<std::string> cited = extract_cited_keys(tex);
  const std::vector<BibEntry> entries = extract_bib_entries(project.bibliography);
  std::vector<std::string> available;
  available.reserve(entries.size());
  for (const BibEntry& entry : entries) available.push_back(entry.key);  // already sorted

  for (const std::string& key : cited) {
    if (!std::binary_search(available.begin(), available.end(), key)) {
      diagnostics.push_back(
          {DiagnosticSeverity::Warning, std::nullopt,
           "Citation key `" + key + "` is used in main.tex but missing from references.bib."});
    }
  }
  for (const BibEntry& entry : entries) {
    if (!std::binary_search(cited.begin(), cited.end(), entry.key)) {
      diagnostics.push_back({DiagnosticSeverity::Info, std::nullopt,
                             "BibTeX key `" + entry.key + "` is available but not cited."});
    }
  }
  return diagnostics;
}

std::optional<std::uint64_t> line_number_from_log(std::string_view line) {
  const std::size_t found = line.find(".tex:");
  if (found == std::string_view::npos) return std::nullopt;
  std::uint64_t value = 0;
  std::size_t digits = 0;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  for (std::size_t pos = found + 5; pos < line.size() && line[pos] >= '0' && line[pos] <= '9';
       ++pos, ++digits) {
    const auto digit = static_cast<std::uint64_t>(line[pos] - '0');
    if (value > (kMax - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  if (digits == 0) return std::nullopt;
  return value;
}

std::vector<LatexDiagnostic> extract_diagnostics(std::string_view log) {
  std::vector<LatexDiagnostic> diagnostics;
  text::for_each_line(log, [&](std::string_view raw) {
    const std::string_view line = utf8::trim(raw);
    if (line.empty()) return;
    const std::optional<std::uint64_t> number = line_number_from_log(line);
    const bool has_warning = line.find("Warning") != std::string_view::npos;
    if (line.front() == '!' || line.find(": error:") != std::string_view::npos ||
        (number && !has_warning)) {
      std::string_view message = line;
      while (!message.empty() && message.front() == '!') message.remove_prefix(1);
      diagnostics.push_back({DiagnosticSeverity::Error, number, std::string(utf8::trim(message))});
    } else if (has_warning && (line.find("Warning:") != std::string_view::npos ||
                               line.find("LaTeX Warning") != std::string_view::npos)) {
      diagnostics.push_back({DiagnosticSeverity::Warning, number, std::string(line)});
    }
  });
  return diagnostics;
}

}  // namespace corvel
