/*
 * Lists by name the parts of a document that another set of sections and project, or a whole other
 * document, would change, and joins such a list into one English phrase. Each name appears once,
 * in this order: section titles, main.tex, references.bib, then project file paths, with
 * differing_parts adding title, sources and sensitive terms around them.
 */
#include "app/document_diff.hpp"

#include <algorithm>

namespace corvel {

std::vector<std::string> replaced_parts(const CorvelDocument& document,
                                        const std::vector<DocumentSection>& sections,
                                        const LatexProject& project) {
  std::vector<std::string> parts;
  const auto& mine = document.sections;
  // Walks to the longer list so that added and removed sections count too. Sections are compared
  // by index, so inserting one near the start marks every later section as differing.
  const std::size_t count = std::max(mine.size(), sections.size());
  for (std::size_t i = 0; i < count; ++i) {
    if (i < mine.size() && i < sections.size() && mine[i] == sections[i]) continue;
    // The incoming title is used where one exists; a section only in the document gives its own
    // title. Equal titles are listed once.
    const std::string& title = i < sections.size() ? sections[i].title : mine[i].title;
    if (std::find(parts.begin(), parts.end(), title) == parts.end()) parts.push_back(title);
  }
  if (document.latex_project.main_tex != project.main_tex) parts.emplace_back("main.tex");
  if (document.latex_project.bibliography != project.bibliography) {
    parts.emplace_back("references.bib");
  }
  // Each project file added, removed or changed, by its path.
  const auto add_file_parts = [&parts](const std::vector<ProjectFile>& from,
                                       const std::vector<ProjectFile>& to) {
    // Run both ways below: first files of the incoming project missing or changed in the document,
    // then document files missing from it. A changed file turns up in both passes, but its path is
    // listed only once.
    for (const ProjectFile& file : from) {
      const auto same = std::find(to.begin(), to.end(), file);
      if (same == to.end() && std::find(parts.begin(), parts.end(), file.path) == parts.end()) {
        parts.push_back(file.path);
      }
    }
  };
  add_file_parts(project.files, document.latex_project.files);
  add_file_parts(document.latex_project.files, project.files);
  return parts;
}

std::vector<std::string> differing_parts(const CorvelDocument& current,
                                         const CorvelDocument& other) {
  std::vector<std::string> parts;
  if (current.title != other.title) parts.emplace_back("title");
  std::vector<std::string> texts = replaced_parts(current, other.sections, other.latex_project);
  parts.insert(parts.end(), texts.begin(), texts.end());
  if (current.sources != other.sources) parts.emplace_back("sources");
  if (current.sensitive_terms != other.sensitive_terms) parts.emplace_back("sensitive terms");
  return parts;
}

std::string join_parts(const std::vector<std::string>& parts) {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // Example: {"a", "b", "c"} gives "a, b and c"; one part gives just that part; an empty list
    // gives an empty string.
    if (i > 0) text += i + 1 == parts.size() ? " and " : ", ";
    text += parts[i];
  }
  return text;
}

}  // namespace corvel
