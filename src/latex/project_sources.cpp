/*
 * Builds the text LaTeX would read for a project. main.tex has each \input or \include of a
 * project file replaced by that file's text, recursively, and the bibliography has the extra .bib
 * files the source names appended. read_into does the recursion, carrying the depth and the set of
 * files open on the current chain, so that cycles and deep nesting stop. A command it does not
 * expand stays as written. find_file matches names against project.files through project_path_key.
 */
#include "latex/project_sources.hpp"

#include <cctype>
#include <optional>
#include <set>

#include "latex/source_analysis.hpp"
#include "latex/tex_comments.hpp"
#include "model/project_path.hpp"

namespace corvel {
namespace {

// read_into at depth 8 or more expands nothing, so at most eight levels of files are inlined below
// main.tex.
constexpr int kMaxDepth = 8;

const ProjectFile* find_file(const LatexProject& project, std::string_view path) {
  const std::string key = project_path_key(path);
  for (const ProjectFile& file : project.files) {
    if (project_path_key(file.path) == key) return &file;
  }
  return nullptr;
}

// Strips spaces and tabs at both ends and one leading "./": " ./ch1 " gives "ch1".
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.starts_with("./")) text.remove_prefix(2);
  return text;
}

// An \input or \include at `at` in the comment-free text: where its argument ends and what it
// names.
struct InputCommand {
  std::size_t end = 0;
  std::string_view name;
};

std::optional<InputCommand> input_at(std::string_view text, std::size_t at) {
  for (const std::string_view command :
       {std::string_view("\\input"), std::string_view("\\include")}) {
    if (text.substr(at, command.size()) != command) continue;
    std::size_t open = at + command.size();
    // \inputencoding, \includegraphics: longer command names.
    if (open < text.size() && std::isalpha(static_cast<unsigned char>(text[open]))) continue;
    while (open < text.size() && text[open] == ' ') ++open;
    // Only the braced form counts; an \input without braces is left as it is.
    if (open >= text.size() || text[open] != '{') continue;
    // The first closing brace ends the name.
    const std::size_t close = text.find('}', open + 1);
    if (close == std::string_view::npos) continue;
    // end is one past the closing brace, where copying resumes.
    return InputCommand{close + 1, trimmed(text.substr(open + 1, close - open - 1))};
  }
  return std::nullopt;
}

void read_into(const LatexProject& project, std::string_view text, int depth,
               std::set<const ProjectFile*>& open, std::string& out) {
  std::string blanked;
  const std::string_view scan = without_comments(text, blanked);
  // copied is how far text has already been appended to out.
  std::size_t copied = 0;
  // Positions found in scan cut the original text, which needs scan to keep text's offsets;
  // comments thus stay in the output, while a commented-out \input is not expanded.
  for (std::size_t at = scan.find('\\'); at != std::string_view::npos;
       at = scan.find('\\', at + 1)) {
    const auto command = input_at(scan, at);
    if (!command) continue;
    const ProjectFile* file = input_file(project, command->name);
    // An unknown file, the depth limit or a file already open higher up leaves the command in the
    // output as written. Erasing the file after the call lets it be inlined again later, so only
    // cycles are stopped.
    if (file == nullptr || depth >= kMaxDepth || open.contains(file)) continue;
    out.append(text.substr(copied, at - copied));
    open.insert(file);
    read_into(project, file->content(), depth + 1, open, out);
    open.erase(file);
    copied = command->end;
    // The loop's increment then searches on from the command's end.
    at = command->end - 1;
  }
  out.append(text.substr(copied));
}

}  // namespace

const ProjectFile* input_file(const LatexProject& project, std::string_view name) {
  name = trimmed(name);
  if (name.empty()) return nullptr;
  // The name as given is tried first, then with .tex added: "chapters/intro" finds
  // chapters/intro.tex. A match that is not a text file is passed over.
  for (const std::string& candidate : {std::string(name), std::string(name) + ".tex"}) {
    const ProjectFile* file = find_file(project, candidate);
    if (file != nullptr && is_text_file(file->path)) return file;
  }
  return nullptr;
}

std::string tex_as_read(const LatexProject& project) {
  // A project without extra files has nothing to inline.
  if (project.files.empty()) return project.main_tex;
  std::string out;
  out.reserve(project.main_tex.size());
  std::set<const ProjectFile*> open;
  read_into(project, project.main_tex, 0, open, out);
  return out;
}

std::string bibliography_as_read(const LatexProject& project, std::string_view tex) {
  std::string out = project.bibliography;
  if (project.files.empty()) return out;
  std::set<const ProjectFile*> added;
  // A name lacking .bib gets it appended. references.bib is skipped because out already starts
  // with its text, project.bibliography, and the added set takes each other file only once.
  for (const std::string& name : values_after_commands(tex, {"bibliography", "addbibresource"})) {
    std::string path(trimmed(name));
    if (!path.ends_with(".bib")) path += ".bib";
    if (project_path_key(path) == project_path_key("references.bib")) continue;
    const ProjectFile* file = find_file(project, path);
    if (file == nullptr || !added.insert(file).second) continue;
    // A newline separates each appended file from the text before it.
    if (!out.empty() && out.back() != '\n') out += '\n';
    out += file->content();
  }
  return out;
}

}  // namespace corvel
