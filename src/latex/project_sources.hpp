#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/document.hpp"

// The project's texts as TeX reads them, so the outline, labels, citations and their checks see
// chapters kept in files of their own.
namespace corvel {

// The project text file an \input or \include argument names: the name itself, else with
// ".tex" added (TeX's own rule); nullptr when the project has no such text file.
const ProjectFile* input_file(const LatexProject& project, std::string_view name);

// main.tex with each \input{...} and \include{...} of a project text file replaced by that
// file's text, followed inside it too (never in a loop, at most a few levels deep). Commented
// ones are left as they are. A project without files reads as main.tex itself.
std::string tex_as_read(const LatexProject& project);

// references.bib followed by every other project .bib file the text names in \bibliography or
// \addbibresource.
std::string bibliography_as_read(const LatexProject& project, std::string_view tex);

}  // namespace corvel
