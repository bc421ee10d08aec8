/*
 * Turns a compile log into a list of diagnostics, and checks a project before it is compiled. The
 * preflight checks for the document environment and compares cited keys with bibliography entries,
 * then appends the engine's own checks. extract_diagnostics splits the log into runs, each tagged
 * with the program that wrote it. Bibliography program runs go to their own parsers, and TeX,
 * latexmk and pipeline runs go through an Extraction. The Extraction drops repeated messages and
 * merges missing-character lines into one warning per font. Given main.tex, it points
 * runaway-argument errors and missing characters at a source line. finish must come last, because
 * it fills the per-font warnings.
 */
#include "latex/diagnostics.hpp"

#include "latex/project_sources.hpp"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "latex/bib_diagnostics.hpp"
#include "latex/engine_preflight.hpp"
#include "latex/log_runs.hpp"
#include "latex/runaway.hpp"
#include "latex/source_analysis.hpp"
#include "latex/tex_comments.hpp"
#include "text/hex.hpp"
#include "text/lines.hpp"
#include "text/utf8.hpp"

namespace corvel {

// Values outside the enum fall through the switch to "Info".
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

// Takes the entries from bibliography_as_read, given the project's TeX as read, then runs the full
// preflight with them.
std::vector<LatexDiagnostic> preflight_diagnostics(const LatexProject& project) {
  return preflight_diagnostics(
      project, extract_bib_entries(bibliography_as_read(project, tex_as_read(project))));
}

std::vector<LatexDiagnostic> preflight_diagnostics(const LatexProject& project,
                                                   std::span<const BibEntry> entries) {
  std::vector<LatexDiagnostic> diagnostics;
  // Chapters in files of their own cite too.
  const std::string read = tex_as_read(project);
  const std::string_view tex = read;
  // A missing \begin{document} or \end{document} is an error with no line.
  if (tex.find("\\begin{document}") == std::string_view::npos) {
    diagnostics.push_back({DiagnosticSeverity::Error, std::nullopt, "Missing \\begin{document}."});
  }
  if (tex.find("\\end{document}") == std::string_view::npos) {
    diagnostics.push_back({DiagnosticSeverity::Error, std::nullopt, "Missing \\end{document}."});
  }

  const std::vector<std::string> cited = extract_cited_keys(tex);
  std::vector<std::string> available;
  available.reserve(entries.size());
  // Both std::binary_search calls need sorted ranges: the entries arrive sorted by key, and the
  // keys from extract_cited_keys must be sorted as well.
  for (const BibEntry& entry : entries) available.push_back(entry.key);  // already sorted

  // A cited key with no entry is a warning; an entry that is never cited is only information.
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
  // The engine's checks follow the citation checks in the returned list.
  std::vector<LatexDiagnostic> engine = engine_preflight(project);
  diagnostics.insert(diagnostics.end(), std::make_move_iterator(engine.begin()),
                     std::make_move_iterator(engine.end()));
  return diagnostics;
}

// Reads the digits right after the first ".tex:": "./main.tex:12: Undefined" gives 12, and
// "main.tex: x" gives none.
std::optional<std::uint64_t> line_number_from_log(std::string_view line) {
  const std::size_t found = line.find(".tex:");
  if (found == std::string_view::npos) return std::nullopt;
  std::uint64_t value = 0;
  std::size_t digits = 0;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  for (std::size_t pos = found + 5; pos < line.size() && line[pos] >= '0' && line[pos] <= '9';
       ++pos, ++digits) {
    const auto digit = static_cast<std::uint64_t>(line[pos] - '0');
    // Checked before multiplying, so a number above 2^64 - 1 gives none instead of wrapping.
    if (value > (kMax - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  if (digits == 0) return std::nullopt;
  return value;
}

std::optional<std::string> file_from_log(std::string_view line) {
  const std::size_t found = line.find(".tex:");
  if (found == std::string_view::npos || !line_number_from_log(line)) return std::nullopt;
  // found + 4 keeps ".tex" in the name; with "./" removed, "./chapters/intro.tex:3: x" gives
  // "chapters/intro.tex".
  std::string_view file = line.substr(0, found + 4);
  if (file.starts_with("./")) file.remove_prefix(2);
  // TeX writes the name as it was asked for: anything with a space or a bracket before it is
  // another kind of line that merely mentions a .tex name.
  if (file.empty() || file.find_first_of(" ()[]<>") != std::string_view::npos) return std::nullopt;
  return std::string(file);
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
  // Only the last backslash counts, and a backslash that ends the line names nothing.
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
  // A bracketed font keeps its closing bracket (the bool adds one), so
  // "[lmroman10-regular]:mapping=t" gives "[lmroman10-regular]"; a plain name ends at the first
  // '!' or ':'.
  const std::size_t font_end = font.front() == '[' ? font.find(']') : font.find_first_of("!:");
  if (font_end != std::string_view::npos) font = font.substr(0, font_end + (font.front() == '['));
  // The character part is everything between the prefix and " in font ", with its "(U+...)" code
  // included.
  return MissingCharacter{line.substr(kPrefix.size(), font_at - kPrefix.size()), font};
}

// At most this many characters are spelled out per font; the rest become " and N more".
constexpr std::size_t kMissingCharactersNamed = 8;
// Placing a diagnostic in main.tex reads all of it; a log (a stored one may hold anything) gets
// this many placements.
constexpr std::size_t kPlacements = 8;

// One warning per font for every character it lacked, however often.
struct MissingByFont {
  // Index of this font's placeholder in the extraction's diagnostics; finish overwrites it.
  std::size_t diagnostic = 0;
  std::string font;
  std::string program;  // the engine that reported it, for the fix it suggests
  // Each character once, in the order the log first reports it.
  std::vector<std::string> characters;
};

// "睡 (U+7761)" -> U+7761.
std::optional<char32_t> code_point_of(std::string_view character) {
  const std::size_t at = character.rfind("(U+");
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view digits = character.substr(at + 3);
  const text::LeadingHex hex = text::leading_hex(digits);
  // The hex digits must be followed directly by ')', or no code point is read.
  if (hex.digits == 0 || digits.substr(hex.digits, 1) != ")") return std::nullopt;
  return hex.value;
}

// How to get the characters into the PDF: a font that has them, loaded the way the engine does.
std::string missing_fix(const MissingByFont& missing, std::optional<LatexEngine>& engine_fix) {
  // Only the exact program name "pdflatex" sets engine_fix, to XeLaTeX; other engines keep theirs
  // and get a font hint.
  if (missing.program == "pdflatex") {
    engine_fix = LatexEngine::XeLatex;
    return " Choose XeLaTeX or LuaLaTeX as the engine, with a font that has " +
           std::string(missing.characters.size() == 1 ? "it." : "them.");
  }
  const std::string them = missing.characters.size() == 1 ? "it" : "them";
  // The CJK hint is chosen when any one character has a CJK code point; a character with no
  // readable code counts as not CJK.
  const bool cjk =
      std::any_of(missing.characters.begin(), missing.characters.end(), [](const std::string& c) {
        const auto code = code_point_of(c);
        return code && is_cjk(*code);
      });
  if (!cjk) {
    return " To typeset " + them + ", load a font that has " + them +
           " in the preamble: \\usepackage{fontspec} with \\setmainfont{...} naming an installed "
           "font that does (or \\newfontfamily for the passages that need it).";
  }
  std::string fix = " To typeset " + them + ", load a font that has " + them +
                    " in the preamble, e.g. \\usepackage{fontspec} with \\setmainfont{Noto Serif "
                    "CJK SC}";
  // The line-breaking package named depends on the engine that reported the lack; any other
  // program gets only the fontspec hint.
  if (missing.program == "xelatex") {
    fix +=
        ", or \\usepackage{xeCJK} with \\setCJKmainfont{Noto Serif CJK SC} for CJK line breaking";
  } else if (missing.program == "lualatex") {
    fix +=
        ", or \\usepackage{luatexja-fontspec} with \\setmainjfont{Noto Serif CJK JP} for "
        "Japanese line breaking";
  }
  return fix + ".";
}

LatexDiagnostic missing_diagnostic(const MissingByFont& missing, std::string_view main_tex,
                                   bool place) {
  LatexDiagnostic diagnostic{DiagnosticSeverity::Warning, std::nullopt,
                             "Missing character: there is no "};
  std::string& message = diagnostic.message;
  // Example: with 10 characters the message names the first 8 and adds " and 2 more".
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
  // missing_fix may also set the diagnostic's engine_fix while it builds the sentence.
  message += missing_fix(missing, diagnostic.engine_fix);
  // The line of the first one main.tex typesets.
  if (place && !main_tex.empty()) {
    const std::string& first = missing.characters.front();
    // The character is the part before " (U+".
    const std::string_view character(first.data(), first.find(" (U+"));
    std::string blanked;
    const std::string_view tex = without_comments(main_tex, blanked);
    if (const std::size_t at = character.empty() ? std::string_view::npos : tex.find(character);
        at != std::string_view::npos) {
      diagnostic.line = 1 + static_cast<std::uint64_t>(std::count(
                                tex.begin(), tex.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    }
  }
  return diagnostic;
}

// The command a runaway error names: "File ended while scanning use of \emph ." and
// "Paragraph ended before \emph was complete." name \emph.
std::optional<std::string_view> runaway_command(std::string_view message) {
  constexpr std::string_view kUseOf = "while scanning use of ";
  constexpr std::string_view kBefore = "Paragraph ended before ";
  std::string_view command;
  if (const std::size_t at = message.find(kUseOf); at != std::string_view::npos) {
    command = message.substr(at + kUseOf.size());
  } else if (const std::size_t before = message.find(kBefore); before != std::string_view::npos) {
    command = message.substr(before + kBefore.size());
    // Cuts at " was complete"; then trailing dots and spaces go, so both message forms give
    // "\emph".
    command = command.substr(0, command.find(" was complete"));
  } else {
    return std::nullopt;
  }
  while (!command.empty() && (command.back() == '.' || command.back() == ' ')) {
    command.remove_suffix(1);
  }
  if (command.empty()) return std::nullopt;
  return command;
}

// A message without the "./main.tex:8: " TeX puts before it.
std::string_view without_location(std::string_view message) {
  // Skips to the colon after the line number: "./main.tex:8: Undefined" gives "Undefined". Without
  // that second colon the message comes back whole.
  const std::size_t found = message.find(".tex:");
  if (found == std::string_view::npos) return message;
  const std::size_t colon = message.find(':', found + 5);
  if (colon == std::string_view::npos) return message;
  return utf8::trim(message.substr(colon + 1));
}

// "(biblatex)" for "Package biblatex Warning: ...", "(Font)" for "LaTeX Font Warning: ...".
std::optional<std::string> continuation_prefix(std::string_view line) {
  if (line.find("LaTeX Font Warning:") != std::string_view::npos) return "(Font)";
  const std::size_t warning = line.find(" Warning:");
  if (warning == std::string_view::npos) return std::nullopt;
  // rfind searches back from " Warning:", so the nearest "Package " or "Class " before it is used;
  // a name containing a space is rejected.
  for (const std::string_view kind : {"Package ", "Class "}) {
    const std::size_t at = line.rfind(kind, warning);
    if (at == std::string_view::npos) continue;
    const std::string_view name = line.substr(at + kind.size(), warning - at - kind.size());
    if (name.empty() || name.find(' ') != std::string_view::npos) continue;
    return "(" + std::string(name) + ")";
  }
  return std::nullopt;
}

class Extraction {
 public:
  // main_tex_ is held as a view, so the text must outlive the extraction; an empty main.tex turns
  // off every line search.
  explicit Extraction(std::string_view main_tex) : main_tex_(main_tex) {}

  // Each message once: latexmk's summary repeats the engine's, and a pass may print twice.
  void add(LatexDiagnostic diagnostic) {
    // Only the first diagnostic with a given message text is kept; line and severity play no part.
    if (seen_.insert(diagnostic.message).second) diagnostics_.push_back(std::move(diagnostic));
  }

  void add_all(std::vector<LatexDiagnostic> found) {
    for (LatexDiagnostic& diagnostic : found) add(std::move(diagnostic));
  }

  void add_tex(std::span<const std::string_view> lines, std::string_view program);
  void add_latexmk_undefined(std::span<const std::string_view> lines);

  std::vector<LatexDiagnostic> finish() {
    for (const MissingByFont& font : missing_) {
      // Missing-character warnings are built only here, once every character of each font is
      // known. Each keeps the slot where its font first appeared, and they share the search budget
      // already used by runaway errors.
      diagnostics_[font.diagnostic] =
          missing_diagnostic(font, main_tex_, placements_++ < kPlacements);
    }
    return std::move(diagnostics_);
  }

 private:
  void add_missing(const MissingCharacter& lost, std::string_view program);

  std::string_view main_tex_;
  std::vector<LatexDiagnostic> diagnostics_;
  std::unordered_set<std::string> seen_;
  std::vector<MissingByFont> missing_;
  // Counts searches of main.tex for runaway errors and missing characters. After kPlacements
  // searches, diagnostics keep the log's line, or have none.
  std::size_t placements_ = 0;
};

void Extraction::add_missing(const MissingCharacter& lost, std::string_view program) {
  auto font = std::find_if(missing_.begin(), missing_.end(),
                           [&](const MissingByFont& m) { return m.font == lost.font; });
  if (font == missing_.end()) {
    // A new font reserves an empty placeholder at once, so its warning keeps its place among the
    // others; the placeholder does not go through seen_.
    missing_.push_back({diagnostics_.size(), std::string(lost.font), std::string(program), {}});
    diagnostics_.push_back({DiagnosticSeverity::Warning, std::nullopt, {}});
    font = missing_.end() - 1;
  }
  const std::string character(lost.character);
  if (std::find(font->characters.begin(), font->characters.end(), character) ==
      font->characters.end()) {
    font->characters.push_back(character);
  }
}

// TeX's errors and warnings, and the pipeline's own failures.
void Extraction::add_tex(std::span<const std::string_view> lines, std::string_view program) {
  bool in_report = false;
  // The line after "Runaway argument?" (what TeX read of the argument); empty when none.
  std::string_view runaway_text;
  // Once a runaway argument is placed, the fatal error it causes stands on the same line.
  std::optional<std::uint64_t> runaway_line;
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
      add_missing(*lost, program);
      continue;
    }
    if (starts_with(line, "Runaway ") && line.ends_with("?")) {
      // Keeps the raw next line, untrimmed, for runaway_argument_line to match against main.tex.
      runaway_text = i + 1 < lines.size() ? lines[i + 1] : std::string_view();
      continue;
    }
    // A program that could not start, a bibliography program that is not installed.
    if (starts_with(line, "Could not run ") ||
        (line.ends_with("is not on PATH.") &&
         line.find(" detected, but `") != std::string_view::npos)) {
      add({DiagnosticSeverity::Error, std::nullopt, std::string(line)});
      continue;
    }

    const std::optional<std::uint64_t> number = line_number_from_log(line);
    const bool has_warning = line.find("Warning") != std::string_view::npos;
    LatexDiagnostic diagnostic;
    // A line is an error when it starts with '!', contains ": error:", or has a .tex line number
    // and no "Warning".
    if (line.front() == '!' || line.find(": error:") != std::string_view::npos ||
        (number && !has_warning)) {
      std::string_view message = line;
      while (!message.empty() && message.front() == '!') message.remove_prefix(1);
      diagnostic = {DiagnosticSeverity::Error, number, std::string(utf8::trim(message))};
      // Only a file other than main.tex is recorded, so an empty project_file means main.tex or no
      // file.
      if (auto file = file_from_log(line); file && *file != "main.tex") {
        diagnostic.project_file = std::move(*file);
      }
      std::string& text = diagnostic.message;
      const auto command = runaway_command(text);
      std::optional<std::uint64_t> began;
      if (command && !main_tex_.empty() && diagnostic.project_file.empty() &&
          placements_++ < kPlacements) {
        began = runaway_argument_line(main_tex_, {*command, runaway_text, number});
      }
      if (began) {
        // "use of \emph ." ends with a space: TeX shows a robust command's inner name.
        std::string_view said = without_location(text);
        while (!said.empty() && (said.back() == '.' || said.back() == ' ')) said.remove_suffix(1);
        std::string reworded(said);
        if (number && *number != *began) reworded += " (line " + std::to_string(*number) + ")";
        reworded += ". The argument opened on line " + std::to_string(*began) +
                    " is missing its closing brace.";
        diagnostic.line = began;
        text = std::move(reworded);
        runaway_line = began;
      } else if (runaway_line && (text.find("Emergency stop") != std::string::npos ||
                                  text.find("Fatal error occurred") != std::string::npos)) {
        text = std::string(without_location(text));
        diagnostic.line = runaway_line;
      } else if (text.ends_with("Undefined control sequence.") && i + 1 < lines.size()) {
        if (const auto undefined = trailing_command(lines[i + 1])) {
          text.pop_back();
          text += ": ";
          text += *undefined;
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
      // Drops the remembered runaway argument once an error naming a command has used it, so it
      // never pairs with a later runaway.
      if (command) runaway_text = {};
    } else if (has_warning && (line.find("Warning:") != std::string_view::npos ||
                               line.find("LaTeX Warning") != std::string_view::npos)) {
      // A warning keeps the whole trimmed line, location included.
      diagnostic = {DiagnosticSeverity::Warning, number, std::string(line)};
      if (auto file = file_from_log(line); file && *file != "main.tex") {
        diagnostic.project_file = std::move(*file);
      }
      // A package's warning goes on over lines that begin "(package)".
      if (const auto prefix = continuation_prefix(line)) {
        // Each continuation line loses its prefix and spaces before it is joined with one space;
        // lines left empty add nothing.
        while (i + 1 < lines.size() && utf8::trim(lines[i + 1]).starts_with(*prefix)) {
          const std::string_view more = utf8::trim(utf8::trim(lines[++i]).substr(prefix->size()));
          if (more.empty()) continue;
          diagnostic.message += ' ';
          diagnostic.message += more;
        }
      }
    } else {
      // Any other line, such as ordinary log output, is skipped.
      continue;
    }
    add(std::move(diagnostic));
  }
}

// latexmk lists the last pass's undefined citations and references even when it ran nothing;
// each reads as the LaTeX warning it repeats, so the two are listed once.
void Extraction::add_latexmk_undefined(std::span<const std::string_view> lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!starts_with(lines[i], "Latexmk: ====List of undefined refs and citations:")) continue;
    // The entries are the following lines that start with two spaces; the list ends at the first
    // line that does not.
    for (; i + 1 < lines.size() && starts_with(lines[i + 1], "  "); ++i) {
      const std::string_view entry = utf8::trim(lines[i + 1]);
      if (!entry.empty()) {
        add({DiagnosticSeverity::Warning, std::nullopt,
             "LaTeX Warning: " + std::string(entry) + "."});
      }
    }
  }
}

}  // namespace

// With no main.tex, no diagnostic gets a line by searching the source.
std::vector<LatexDiagnostic> extract_diagnostics(std::string_view log) {
  return extract_diagnostics(log, {});
}

std::vector<LatexDiagnostic> extract_diagnostics(std::string_view log, std::string_view main_tex) {
  // Each run from last_runs is a half-open range [first, last) of log lines, tagged with its
  // source and program.
  const std::vector<std::string_view> lines = text::split_lines(log);
  const std::span<const std::string_view> all(lines);
  Extraction extraction(main_tex);
  for (const LogRun& run : last_runs(all)) {
    const auto part = all.subspan(run.first, run.last - run.first);
    std::vector<LatexDiagnostic> found;
    switch (run.source) {
      case LogSource::Bibtex:
        // The bibliography parsers write into found, which joins the list after the run's own TeX
        // diagnostics.
        add_bibtex_diagnostics(part, main_tex, found);
        break;
      case LogSource::Biber:
        add_biber_diagnostics(part, main_tex, found);
        break;
      case LogSource::Latexmk:
        // TeX's own lines are read before latexmk's summary, so where the two match, the engine's
        // copy keeps its place.
        extraction.add_tex(part, run.program);
        add_latexmk_bib_diagnostics(part, main_tex, found);
        extraction.add_latexmk_undefined(part);
        break;
      case LogSource::Engine:
      case LogSource::Pipeline:
        extraction.add_tex(part, run.program);
        break;
    }
    extraction.add_all(std::move(found));
  }
  // finish writes the missing-character warnings into their slots and hands over the list.
  return extraction.finish();
}

}  // namespace corvel
