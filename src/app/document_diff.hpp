#pragma once

#include <string>
#include <vector>

#include "model/document.hpp"

namespace corvel {

// The parts a restore of (sections, project) would change in the document: the titles of the
// sections that differ (added, removed or edited), then "main.tex" and "references.bib".
std::vector<std::string> replaced_parts(const CorvelDocument& document,
                                        const std::vector<DocumentSection>& sections,
                                        const LatexProject& project);
// replaced_parts for a whole other document, with "title", "sources" and "sensitive terms".
std::vector<std::string> differing_parts(const CorvelDocument& current,
                                         const CorvelDocument& other);
// "Introduction, main.tex and references.bib".
std::string join_parts(const std::vector<std::string>& parts);

}  // namespace corvel
