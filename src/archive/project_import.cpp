/*
 * Turns a zip or a folder into a LaTeX project in two steps. scan_project opens the source and
 * skips, each with a reason, the entries that are hidden, refused, unsafe, unsupported, too large
 * or clashing by name. It checks the total size before reading anything, then reads the rest and
 * lists the .tex files that could be the main file. build_import takes one of those as main.tex
 * and makes its folder the project's top. It also finds the bibliography and notes what was
 * renamed and what was left out, working only from what the scan gathered.
 */
#include "archive/project_import.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "archive/sizes.hpp"
#include "latex/tex_comments.hpp"
#include "model/project_path.hpp"

namespace corvel::archive {
namespace {

constexpr std::string_view kMainName = "main.tex";
constexpr std::string_view kBibliographyName = "references.bib";

// A .tex file counts as a main file when, with comments blanked out, it holds both \documentclass
// and \begin{document}; a commented-out preamble does not count.
bool is_main_candidate(const ProjectFile& file) {
  if (!is_tex_file(file.path)) return false;
  std::string blanked;
  const std::string_view text = without_comments(file.content(), blanked);
  return text.find("\\documentclass") != std::string_view::npos &&
         text.find("\\begin{document}") != std::string_view::npos;
}

// A path part that starts with a dot (.git, .DS_Store) or the folder some zip tools add.
std::optional<std::string> hidden_prefix(std::string_view name) {
  // Returns the path up to and including the first hidden part, with a slash when more follows.
  // Example: ".git/objects/ab" gives ".git/", "src/.DS_Store" gives "src/.DS_Store", and "a/b.tex"
  // gives nothing.
  std::size_t start = 0;
  while (start < name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(start, end - start);
    // "." and ".." are no hidden names: check_project_path refuses them as unsafe.
    if ((part.starts_with('.') && part != "." && part != "..") || part == "__MACOSX") {
      return std::string(name.substr(0, end)) + (end < name.size() ? "/" : "");
    }
    start = end + 1;
  }
  return std::nullopt;
}

// The argument of a bibliography command in main.tex: where it stands and the file it names.
struct BibliographyArgument {
  // Where the trimmed name starts inside the braces, as an offset build_import uses to rewrite it
  // in main.tex.
  std::size_t at = 0;
  std::size_t length = 0;
  std::string file;  // with ".bib"
  // Whether the name was written with .bib, so the rewrite keeps or leaves out the extension to
  // match.
  bool has_extension = false;
};

// Finds every file named by \bibliography or \addbibresource, skipping spaces, newlines and an
// optional [...] argument. Example: "\bibliography{refs, extra.bib}" yields refs.bib with
// has_extension false and extra.bib with has_extension true.
std::vector<BibliographyArgument> bibliography_arguments(std::string_view tex) {
  std::string blanked;
  const std::string_view text = without_comments(tex, blanked);
  std::vector<BibliographyArgument> found;
  for (std::string_view command :
       {std::string_view("\\bibliography"), std::string_view("\\addbibresource")}) {
    for (std::size_t at = text.find(command); at != std::string_view::npos;
         at = text.find(command, at + 1)) {
      std::size_t next = at + command.size();
      while (next < text.size() && (text[next] == ' ' || text[next] == '\n')) ++next;
      if (next < text.size() && text[next] == '[') {
        next = text.find(']', next);
        // An unclosed [ or { ends the search for this command.
        if (next == std::string_view::npos) break;
        ++next;
      }
      if (next >= text.size() || text[next] != '{') continue;  // \bibliographystyle and such
      const std::size_t close = text.find('}', next);
      if (close == std::string_view::npos) break;
      // Several names in one \bibliography{a,b}: each is one file.
      std::size_t start = next + 1;
      // After the last name, start becomes close + 1 and the loop ends; an empty name between
      // commas is dropped.
      while (start <= close) {
        std::size_t end = text.find(',', start);
        if (end == std::string_view::npos || end > close) end = close;
        std::size_t first = start;
        std::size_t last = end;
        while (first < last && text[first] == ' ') ++first;
        while (last > first && text[last - 1] == ' ') --last;
        if (last > first) {
          std::string file(text.substr(first, last - first));
          const bool has_extension = file.ends_with(".bib");
          if (!has_extension) file += ".bib";
          found.push_back({first, last - first, std::move(file), has_extension});
        }
        start = end + 1;
      }
    }
  }
  return found;
}

}  // namespace

std::expected<ImportScan, std::string> scan_project(const std::filesystem::path& path,
                                                    const ImportLimits& limits) {
  // Only the total byte limit is taken from the import limits; the entry count and the compression
  // ratio keep ReadLimits' defaults.
  ReadLimits read_limits;
  read_limits.total_bytes = limits.total_bytes;
  auto opened = open_entry_source(path, read_limits);
  if (!opened) return std::unexpected(opened.error());
  EntrySource& source = **opened;

  ImportScan scan;
  scan.label = source.label();
  // Each hidden prefix is reported once, however many entries lie under it.
  std::set<std::string> hidden_seen;
  std::map<std::string, std::string> taken;  // path key -> the path that has it
  std::vector<std::pair<std::size_t, std::string>> wanted;
  std::uint64_t total = 0;
  const std::vector<SourceEntry>& entries = source.entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const SourceEntry& entry = entries[i];
    if (auto hidden = hidden_prefix(entry.name)) {
      if (hidden_seen.insert(*hidden).second) {
        scan.skipped.push_back({*hidden, "hidden or system file"});
      }
      continue;
    }
    if (!entry.refusal.empty()) {
      scan.skipped.push_back({entry.name, entry.refusal});
      continue;
    }
    auto checked = check_project_path(entry.name);
    if (!checked) {
      scan.skipped.push_back({entry.name, "unsafe path: " + checked.error()});
      continue;
    }
    if (!is_supported_file(*checked)) {
      scan.skipped.push_back({entry.name, "unsupported type"});
      continue;
    }
    if (entry.size > limits.file_bytes) {
      scan.skipped.push_back({entry.name, "too large: " + readable_size(entry.size) +
                                              ", above the " + readable_size(limits.file_bytes) +
                                              " a file may have"});
      continue;
    }
    // Names whose project_path_key agrees clash; the first one in the source's listing order is
    // kept.
    const auto [other, fresh] = taken.emplace(project_path_key(*checked), *checked);
    if (!fresh) {
      scan.skipped.push_back(
          {entry.name, "same name as " + other->second + " once case and accents are ignored"});
      continue;
    }
    // Sums the listed sizes of the files that will be read, not of the skipped ones.
    total += entry.size;
    wanted.emplace_back(i, std::move(*checked));
  }
  // Refused before anything is read, so a large project costs no time to turn down.
  if (total > limits.total_bytes) {
    return std::unexpected("Not imported: the files of " + scan.label + " come to " +
                           readable_size(total) + ", above the import limit of " +
                           readable_size(limits.total_bytes));
  }
  for (auto& [index, stored] : wanted) {
    // The source's read() can still fail, for instance past the limits as it counts them; any
    // failure abandons the whole import.
    auto bytes = source.read(index);
    if (!bytes) return std::unexpected(bytes.error());
    scan.files.push_back({std::move(stored), file_bytes(std::move(*bytes))});
  }
  for (const ProjectFile& file : scan.files) {
    if (is_main_candidate(file)) scan.main_candidates.push_back(file.path);
  }
  // Sorted by path, so the choice of main file is offered in a stable order.
  std::sort(scan.main_candidates.begin(), scan.main_candidates.end());
  if (scan.main_candidates.empty()) {
    return std::unexpected("Not imported: no .tex file in " + scan.label +
                           " has both \\documentclass and \\begin{document}");
  }
  return scan;
}

// main_file is expected to be one of scan.main_candidates; its last four characters are taken as
// the extension to replace with .pdf.
ImportedProject build_import(const ImportScan& scan, std::string_view main_file) {
  ImportedProject result;
  result.main_file = std::string(main_file);
  result.skipped = scan.skipped;
  // Example: "paper/thesis.tex" gives the root "paper/", main_name "thesis.tex" and compiled_key
  // from "thesis.pdf"; "main.tex" gives an empty root.
  const std::size_t slash = main_file.rfind('/');
  const std::string root(slash == std::string_view::npos ? std::string_view()
                                                         : main_file.substr(0, slash + 1));
  const std::string main_key = project_path_key(kMainName);
  const std::string pdf_key = project_path_key("main.pdf");
  const std::string main_name(main_file.substr(root.size()));
  const std::string compiled_key =
      project_path_key(main_name.substr(0, main_name.size() - 4) + ".pdf");

  LatexProject& project = result.project;
  project.main_tex.clear();
  project.bibliography.clear();
  std::vector<ProjectFile> kept;
  for (const ProjectFile& file : scan.files) {
    // The chosen file becomes main_tex and never enters the file list.
    if (file.path == main_file) {
      project.main_tex = file.content();
      result.bytes += file.content().size();
      continue;
    }
    // A string-prefix test, and root ends in '/', so "paper2/x" does not pass as lying under
    // "paper/".
    if (!file.path.starts_with(root)) {
      result.skipped.push_back(
          {file.path, "outside " + root + ", the main file's folder, which becomes the top"});
      continue;
    }
    std::string relative = file.path.substr(root.size());
    const std::string key = project_path_key(relative);
    // Another file whose key matches main.tex at the top would clash with the chosen file's new
    // name, so it is left out.
    if (key == main_key) {
      result.skipped.push_back({file.path, "main.tex is where " + result.main_file + " goes"});
      continue;
    }
    // The paper as last compiled elsewhere: the build folder makes main.pdf itself.
    if (key == pdf_key || key == compiled_key) {
      result.skipped.push_back({file.path, "the compiled paper, which a compile makes again"});
      continue;
    }
    // Keeps the file's bytes and gives it a path relative to the new top.
    kept.push_back({std::move(relative), file.bytes});
  }
  if (!root.empty()) result.notes.push_back(root + " is the project's top folder");
  // Only noted when the main file had another name.
  if (main_file.substr(root.size()) != kMainName) {
    result.notes.push_back(result.main_file + " became main.tex");
  }

  // The bibliography: references.bib beside main.tex, or else the one .bib main.tex names.
  const std::string bibliography_key = project_path_key(kBibliographyName);
  auto bibliography = kept.end();
  for (auto file = kept.begin(); file != kept.end(); ++file) {
    // If more than one file matches, the last one found is used.
    if (project_path_key(file->path) == bibliography_key) bibliography = file;
  }
  // Used only when there is no references.bib and main.tex names exactly one file. With none or
  // several, there is no bibliography and every .bib stays among the files.
  if (bibliography == kept.end()) {
    const std::vector<BibliographyArgument> arguments = bibliography_arguments(project.main_tex);
    if (arguments.size() == 1) {
      for (auto file = kept.begin(); file != kept.end(); ++file) {
        // The path must equal the name main.tex gives, with .bib added, exactly as written.
        if (file->path != arguments.front().file) continue;
        bibliography = file;
        const BibliographyArgument& argument = arguments.front();
        // Offsets from the unchanged main_tex are still valid here. Example: \bibliography{refs}
        // becomes \bibliography{references}, so the renamed file is still found.
        project.main_tex.replace(argument.at, argument.length,
                                 argument.has_extension ? "references.bib" : "references");
        result.notes.push_back(root + file->path + " became references.bib");
        break;
      }
    }
  }
  const bool has_bibliography = bibliography != kept.end();
  if (has_bibliography) {
    // The bibliography's text moves into project.bibliography and out of the file list, so it is
    // not kept twice.
    project.bibliography = bibliography->content();
    result.bytes += bibliography->content().size();
    kept.erase(bibliography);
  }

  // came_in lists main.tex, then references.bib when present, then every other kept file; bytes
  // sums the same files.
  result.came_in.emplace_back(kMainName);
  if (has_bibliography) result.came_in.emplace_back(kBibliographyName);
  for (const ProjectFile& file : kept) {
    result.came_in.push_back(file.path);
    result.bytes += file.content().size();
  }
  project.files = std::move(kept);
  return result;
}

}  // namespace corvel::archive
