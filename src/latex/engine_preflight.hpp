#pragma once

#include <vector>

#include "latex/diagnostics.hpp"
#include "model/document.hpp"

namespace corvel {

// For a project compiled with pdfLaTeX (its engine, or latexmk's default): the packages main.tex
// loads that need XeLaTeX or LuaLaTeX, or else the characters pdfLaTeX cannot typeset with the
// packages main.tex loads, named with the line of the first one. Comments are not typeset and
// are not looked at.
std::vector<LatexDiagnostic> engine_preflight(const LatexProject& project);

}  // namespace corvel
