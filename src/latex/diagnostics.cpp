#include "latex/diagnostics.hpp"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "latex/engine_preflight.hpp"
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
  return preflight_diagnostics(project, extract_bib_entries(project.bibliography));
}

std::vector<LatexDiagnostic> preflight_diagnostics(const LatexProject& project,
                                                   std::span<const BibEntry> entries) {
  std::vector<LatexDiagnostic> diagnostics;
  const std::string_view tex = project.main_tex;
  if (tex.find("\\begin{document}") == std::string_view::npos) {
    diagnostics.push_back({DiagnosticSeverity::Error, std::nullopt, "Missing \\begin{document}."});
  }
  if (tex.find("\\end{document}") == std::string_view::npos) {
    diagnostics.push_back({DiagnosticSeverity::Error, std::nullopt, "Missing \\end{document}."});
  }

  const std::vector<std::string> cited = extract_cited_keys(tex);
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
  std::vector<LatexDiagnostic> engine = engine_preflight(project);
  diagnostics.insert(diagnostics.end(), std::make_move_iterator(engine.begin()),
                     std::make_move_iterator(engine.end()));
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

namespace {

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool is_command_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '@';
}

// The control sequence a context line ends with: TeX breaks the first context line right after
// the token it could not digest ("l.5 Here \undefinedmacro", "<recently read> \foo").
std::optional<std::string_view> trailing_command(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  const std::size_t slash = line.rfind('\\');
  if (slash == std::string_view::npos || slash + 1 >= line.size()) return std::nullopt;
  const std::string_view name = line.substr(slash + 1);
  if (name.size() == 1 || std::all_of(name.begin(), name.end(), is_command_letter)) {
    return line.substr(slash);
  }
  return std::nullopt;
}

// "Missing character: There is no 睡 (U+7761) in font [lmroman10-regular]:mapping=t": the
// character with its code, and the font without the engine's feature list.
struct MissingCharacter {
  std::string_view character;
  std::string_view font;
};

std::optional<MissingCharacter> missing_character(std::string_view line) {
  constexpr std::string_view kPrefix = "Missing character: There is no ";
  constexpr std::string_view kFont = " in font ";
  if (!starts_with(line, kPrefix)) return std::nullopt;
  const std::size_t font_at = line.find(kFont, kPrefix.size());
  if (font_at == std::string_view::npos) return std::nullopt;
  std::string_view font = line.substr(font_at + kFont.size());
  if (font.empty()) return std::nullopt;
  const std::size_t font_end = font.front() == '[' ? font.find(']') : font.find_first_of("!:");
  if (font_end != std::string_view::npos) font = font.substr(0, font_end + (font.front() == '['));
  return MissingCharacter{line.substr(kPrefix.size(), font_at - kPrefix.size()), font};
}

constexpr std::size_t kMissingCharactersNamed = 8;

// One warning per font for every character it lacked, however often and in whatever pass.
struct MissingByFont {
  std::size_t diagnostic = 0;
  std::string font;
  std::vector<std::string> characters;
};

std::string missing_message(const MissingByFont& missing) {
  std::string message = "Missing character: there is no ";
  const std::size_t named = std::min(missing.characters.size(), kMissingCharactersNamed);
  for (std::size_t i = 0; i < named; ++i) {
    if (i > 0) message += ", ";
    message += missing.characters[i];
  }
  if (missing.characters.size() > named) {
    message += " and " + std::to_string(missing.characters.size() - named) + " more";
  }
  message += " in font " + missing.font + ", so the PDF leaves ";
  message += missing.characters.size() == 1 ? "it out." : "them out.";
  return message;
}

}  // namespace

std::vector<LatexDiagnostic> extract_diagnostics(std::string_view log) {
  std::vector<LatexDiagnostic> diagnostics;
  const std::vector<std::string_view> lines = text::split_lines(log);
  std::vector<MissingByFont> missing;
  std::unordered_set<std::string> seen;
  bool in_report = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = utf8::trim(lines[i]);
    if (line.empty()) continue;
    // The preflight report at the head of the log repeats what the live preflight lists.
    if (line == "Corvel preflight:") {
      in_report = true;
      continue;
    }
    if (in_report && starts_with(line, "- ")) continue;
    in_report = false;

    if (const auto lost = missing_character(line)) {
      auto font = std::find_if(missing.begin(), missing.end(),
                               [&](const MissingByFont& m) { return m.font == lost->font; });
      if (font == missing.end()) {
        missing.push_back({diagnostics.size(), std::string(lost->font), {}});
        diagnostics.push_back({DiagnosticSeverity::Warning, std::nullopt, {}});
        font = missing.end() - 1;
      }
      const std::string character(lost->character);
      if (std::find(font->characters.begin(), font->characters.end(), character) ==
          font->characters.end()) {
        font->characters.push_back(character);
      }
      continue;
    }

    const std::optional<std::uint64_t> number = line_number_from_log(line);
    const bool has_warning = line.find("Warning") != std::string_view::npos;
    LatexDiagnostic diagnostic;
    if (line.front() == '!' || line.find(": error:") != std::string_view::npos ||
        (number && !has_warning)) {
      std::string_view message = line;
      while (!message.empty() && message.front() == '!') message.remove_prefix(1);
      diagnostic = {DiagnosticSeverity::Error, number, std::string(utf8::trim(message))};
      std::string& text = diagnostic.message;
      if (text.ends_with("Undefined control sequence.") && i + 1 < lines.size()) {
        if (const auto command = trailing_command(lines[i + 1])) {
          text.pop_back();
          text += ": ";
          text += *command;
        }
      } else if (text.find("Error:") != std::string::npos) {
        // LaTeX wraps a long error message onto indented lines.
        while (i + 1 < lines.size() && !lines[i + 1].empty() &&
               (lines[i + 1].front() == ' ' || lines[i + 1].front() == '\t') &&
               !utf8::trim(lines[i + 1]).empty()) {
          text += ' ';
          text += utf8::trim(lines[++i]);
        }
      }
    } else if (has_warning && (line.find("Warning:") != std::string_view::npos ||
                               line.find("LaTeX Warning") != std::string_view::npos)) {
      diagnostic = {DiagnosticSeverity::Warning, number, std::string(line)};
    } else {
      continue;
    }
    // Each message once: the passes of the engine and latexmk's summary repeat them.
    std::string key(label_of(diagnostic.severity));
    key += diagnostic.line ? std::to_string(*diagnostic.line) : "-";
    key += '\n';
    key += diagnostic.message;
    if (seen.insert(std::move(key)).second) diagnostics.push_back(std::move(diagnostic));
  }
  for (const MissingByFont& font : missing) {
    diagnostics[font.diagnostic].message = missing_message(font);
  }
  return diagnostics;
}

}  // namespace corvel
