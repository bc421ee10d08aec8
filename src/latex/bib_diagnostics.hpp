#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "latex/diagnostics.hpp"

// What BibTeX and Biber report, and latexmk about the bibliography, as diagnostics. A line in
// the project's references.bib is given as such; a database file that cannot be found points at
// the main.tex line naming it, when main.tex is given.
namespace corvel {

// BibTeX's output lines: "Warning--..." warnings (with the "--line N of file F" after them),
// errors with "---line N of file F" or "---while reading file F", files it could not open.
void add_bibtex_diagnostics(std::span<const std::string_view> lines, std::string_view main_tex,
                            std::vector<LatexDiagnostic>& out);

// Biber's "WARN - " and "ERROR - " lines; a "BibTeX subsystem" message names its line in
// references.bib (Biber reads a converted copy, whose name is replaced).
void add_biber_diagnostics(std::span<const std::string_view> lines, std::string_view main_tex,
                           std::vector<LatexDiagnostic>& out);

// latexmk's own text: bibliography files not found in the search path.
void add_latexmk_bib_diagnostics(std::span<const std::string_view> lines, std::string_view main_tex,
                                 std::vector<LatexDiagnostic>& out);

// The line of main.tex whose \bibliography or \addbibresource names `file` ("refs" or
// "refs.bib"), outside comments.
std::optional<std::uint64_t> line_naming_bib_file(std::string_view main_tex, std::string_view file);

}  // namespace corvel
