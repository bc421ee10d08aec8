/*
 * Turns BibTeX, Biber and latexmk output lines into diagnostics appended to a caller's vector.
 * Each reader trims lines and matches fixed prefixes. Places in references.bib come from
 * line_of_file or digits_at. A missing database file goes through missing_database, which asks a
 * per-call NamingLines cache for the main.tex line that line_naming_bib_file finds.
 */
#include "latex/bib_diagnostics.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "latex/tex_comments.hpp"
#include "text/utf8.hpp"

namespace corvel {
namespace {

constexpr std::string_view kProjectBib = "references.bib";

bool is_project_bib(std::string_view file) {
  return file == kProjectBib || file.ends_with("/references.bib") ||
         file.ends_with("\\references.bib");
}

// Strips one ".bib", so "refs" and "refs.bib" compare equal.
std::string_view without_bib_extension(std::string_view file) {
  if (file.ends_with(".bib")) file.remove_suffix(4);
  return file;
}

// Stops after 18 digits, so the value stays below 10^18 and cannot overflow. Returns nothing when
// pos is past the end or not on a digit.
std::optional<std::uint64_t> digits_at(std::string_view text, std::size_t pos) {
  std::uint64_t value = 0;
  std::size_t digits = 0;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < 18; ++pos) {
    value = value * 10 + static_cast<std::uint64_t>(text[pos] - '0');
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  return value;
}

// BibTeX's "line N of file F" anywhere in the text.
struct BibPlace {
  std::uint64_t line = 0;
  std::string_view file;
};

std::optional<BibPlace> line_of_file(std::string_view text) {
  constexpr std::string_view kLine = "line ";
  constexpr std::string_view kOfFile = " of file ";
  const std::size_t at = text.find(kLine);
  if (at == std::string_view::npos) return std::nullopt;
  const auto number = digits_at(text, at + kLine.size());
  if (!number) return std::nullopt;
  const std::size_t of = text.find(kOfFile, at);
  if (of == std::string_view::npos) return std::nullopt;
  std::string_view file = text.substr(of + kOfFile.size());
  file = utf8::trim(file.substr(0, file.find(' ')));
  return BibPlace{*number, file};
}

// The diagnostic's line: in references.bib when the place is there; none in an .aux or .bst.
void place_in_bib(LatexDiagnostic& diagnostic, const std::optional<BibPlace>& place) {
  if (!place || !is_project_bib(place->file)) return;
  diagnostic.line = place->line;
  diagnostic.file = DiagnosticFile::Bibliography;
}

// The main.tex lines naming database files, each looked up once; each lookup reads all of
// main.tex, so a log (a stored one may hold anything) gets a few.
class NamingLines {
 public:
  explicit NamingLines(std::string_view main_tex) : main_tex_(main_tex) {}

  // A stored name is answered without reading main.tex again, even one stored as not found. Once
  // kLookups names are stored, any new name gets no line.
  std::optional<std::uint64_t> of(std::string_view file) {
    for (const auto& [name, line] : found_) {
      if (name == file) return line;
    }
    if (found_.size() >= kLookups) return std::nullopt;
    found_.emplace_back(std::string(file), line_naming_bib_file(main_tex_, file));
    return found_.back().second;
  }

 private:
  static constexpr std::size_t kLookups = 8;
  std::string_view main_tex_;
  std::vector<std::pair<std::string, std::optional<std::uint64_t>>> found_;
};

// A database file that could not be found: the message says which file the project has, and
// the diagnostic points at main.tex's line naming the missing one.
LatexDiagnostic missing_database(std::string message, std::string_view file, NamingLines& lines) {
  // Other names, such as "refs.bib", get a note naming the project's file.
  if (!is_project_bib(file)) {
    message += " (the project's bibliography is ";
    message += kProjectBib;
    message += ')';
  }
  return {DiagnosticSeverity::Error, lines.of(file), std::move(message)};
}

}  // namespace

std::optional<std::uint64_t> line_naming_bib_file(std::string_view main_tex,
                                                  std::string_view file) {
  const std::string_view wanted = without_bib_extension(file);
  if (wanted.empty() || main_tex.empty()) return std::nullopt;
  std::string blanked;
  // blanked is storage for the comment-free text and stays alive for the whole search, since tex
  // may view it.
  const std::string_view tex = without_comments(main_tex, blanked);
  // Every \bibliography is searched before any \addbibresource, so the former wins when both name
  // the file.
  for (const std::string_view command : {"\\bibliography", "\\addbibresource"}) {
    for (std::size_t at = tex.find(command); at != std::string_view::npos;
         at = tex.find(command, at + 1)) {
      std::size_t open = tex.find('{', at + command.size());
      const std::size_t close = open == std::string_view::npos ? open : tex.find('}', open);
      // No brace pair after this occurrence means none after later ones either, so the search for
      // this command ends.
      if (close == std::string_view::npos) break;
      std::string_view names = tex.substr(open + 1, close - open - 1);
      while (!names.empty()) {
        const std::size_t comma = names.find(',');
        if (without_bib_extension(utf8::trim(names.substr(0, comma))) == wanted) {
          return 1 + static_cast<std::uint64_t>(std::count(
                         tex.begin(), tex.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
        }
        if (comma == std::string_view::npos) break;
        names.remove_prefix(comma + 1);
      }
    }
  }
  return std::nullopt;
}

void add_bibtex_diagnostics(std::span<const std::string_view> lines, std::string_view main_tex,
                            std::vector<LatexDiagnostic>& out) {
  NamingLines naming(main_tex);
  constexpr std::string_view kWarning = "Warning--";
  constexpr std::string_view kCouldNotOpen = "I couldn't open database file ";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = utf8::trim(lines[i]);
    const std::string_view next = i + 1 < lines.size() ? utf8::trim(lines[i + 1]) : "";
    if (line.starts_with(kWarning) && line.size() > kWarning.size()) {
      LatexDiagnostic warning{DiagnosticSeverity::Warning, std::nullopt,
                              "BibTeX: " + std::string(line.substr(kWarning.size()))};
      // Its place, when it has one, is the next line: "--line 20 of file references.bib".
      if (next.starts_with("--line ")) {
        const auto place = line_of_file(next);
        place_in_bib(warning, place);
        // Only a place in references.bib adds the line number to the message.
        if (warning.line)
          warning.message += " (references.bib line " + std::to_string(*warning.line) + ")";
      }
      out.push_back(std::move(warning));
      continue;
    }
    if (line.starts_with(kCouldNotOpen)) {
      const std::string_view file = utf8::trim(line.substr(kCouldNotOpen.size()));
      out.push_back(missing_database("BibTeX: " + std::string(line), file, naming));
      continue;
    }
    const bool located = !line.starts_with("-") && line.find("---line ") != std::string_view::npos;
    const bool while_reading = line.find("---while reading file ") != std::string_view::npos;
    if (located || while_reading || line.starts_with("I couldn't open ") ||
        line.starts_with("Sorry---") || line.starts_with("Aborted at line ")) {
      // Nothing cited leaves an empty bibliography: worth knowing, not a failure of the text.
      const bool harmless = line.starts_with("I found no \\citation commands");
      LatexDiagnostic error{harmless ? DiagnosticSeverity::Warning : DiagnosticSeverity::Error,
                            std::nullopt, "BibTeX: " + std::string(line)};
      // Skipping "---" leaves "line N of file F". An error placed in an .aux or .bst file gets no
      // line.
      if (located) place_in_bib(error, line_of_file(line.substr(line.find("---line ") + 3)));
      out.push_back(std::move(error));
    }
  }
}

void add_biber_diagnostics(std::span<const std::string_view> lines, std::string_view main_tex,
                           std::vector<LatexDiagnostic>& out) {
  NamingLines naming(main_tex);
  constexpr std::string_view kSubsystem = "BibTeX subsystem: ";
  constexpr std::string_view kCannotFind = "Cannot find '";
  for (const std::string_view raw : lines) {
    const std::string_view line = utf8::trim(raw);
    DiagnosticSeverity severity;
    std::string_view text;
    // 7 and 8 are the prefix lengths. Lines with neither prefix are ignored.
    if (line.starts_with("WARN - ")) {
      severity = DiagnosticSeverity::Warning;
      text = line.substr(7);
    } else if (line.starts_with("ERROR - ")) {
      severity = DiagnosticSeverity::Error;
      text = line.substr(8);
    } else {
      continue;
    }
    if (text.starts_with(kCannotFind)) {
      const std::string_view rest = text.substr(kCannotFind.size());
      const std::string_view file = rest.substr(0, rest.find('\''));
      std::string message = "Biber: " + std::string(text);
      while (!message.empty() && message.back() == '!') message.pop_back();
      LatexDiagnostic missing = missing_database(std::move(message), file, naming);
      // The severity of the Biber line replaces the error that missing_database sets.
      missing.severity = severity;
      out.push_back(std::move(missing));
      continue;
    }
    LatexDiagnostic diagnostic{severity, std::nullopt, "Biber: "};
    // "BibTeX subsystem: /tmp/biber_tmp_x/abc_123.utf8, line 14, syntax error: ..."
    const std::size_t comma = text.find(", line ");
    if (text.starts_with(kSubsystem) && comma != std::string_view::npos) {
      // Without digits the text stays whole, path included, and no line is set.
      if (const auto number = digits_at(text, comma + 7)) {
        diagnostic.line = *number;
        diagnostic.file = DiagnosticFile::Bibliography;
        diagnostic.message += kSubsystem;
        diagnostic.message += kProjectBib;
        text.remove_prefix(comma);
      }
    }
    diagnostic.message += text;
    out.push_back(std::move(diagnostic));
  }
}

void add_latexmk_bib_diagnostics(std::span<const std::string_view> lines, std::string_view main_tex,
                                 std::vector<LatexDiagnostic>& out) {
  NamingLines naming(main_tex);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].starts_with("Bib file(s) not found in search path:")) continue;
    // Each following line indented by two spaces names one file. i moves over these lines so they
    // are not read again, and a blank one is skipped but still consumed.
    for (; i + 1 < lines.size() && lines[i + 1].starts_with("  "); ++i) {
      const std::string_view file = utf8::trim(lines[i + 1]);
      if (file.empty()) continue;
      out.push_back(
          missing_database("Bibliography file not found: " + std::string(file), file, naming));
    }
  }
}

}  // namespace corvel
