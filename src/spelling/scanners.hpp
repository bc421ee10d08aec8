#pragma once

#include <string_view>
#include <vector>

#include "spelling/word.hpp"

// What in each text Corvel edits is prose to check. Pure functions of the text: input that
// matches no rule is read as prose or skipped, never refused.
namespace corvel::spelling {

// A draft section's content: plain prose, less the citations written as [key].
std::vector<WordSpan> draft_words(std::string_view text);

// The prose of a LaTeX source. Skipped: command names; the arguments of citation, reference,
// label, file, package, environment and address commands; option brackets; math ($...$,
// $$...$$, \(...\), \[...\] and the math environments); verbatim and listing environments and
// \verb; comments. Read as prose: everything else, arguments of \section, \emph, \caption or
// \footnote included. Accent commands (\"o, \'{e}, \ss) make the letters they print.
std::vector<WordSpan> latex_words(std::string_view text);

// The `title` field of every entry of a bibliography, read as LaTeX prose.
std::vector<WordSpan> bib_title_words(std::string_view text);

}  // namespace corvel::spelling
