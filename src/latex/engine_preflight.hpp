#pragma once

#include <vector>

#include "latex/diagnostics.hpp"
#include "model/document.hpp"

namespace corvel {

// For a project compiled with pdfLaTeX (its engine, or latexmk's default): the packages main.tex
// loads that need XeLaTeX or LuaLaTeX, or else the characters pdfLaTeX cannot typeset with the
// packages main.tex loads, named with the line of the first one. Comments are not typeset and
// are not looked at. Each names the engine that would typeset it (engine_fix).
std::vector<LatexDiagnostic> engine_preflight(const LatexProject& project);

// Chinese, Japanese and Korean characters: the ideographs, kana, Hangul and their punctuation.
bool is_cjk(char32_t c);

// Switches the project to `engine` (a diagnostic's engine_fix); false when it already was.
bool use_engine(LatexProject& project, LatexEngine engine);

}  // namespace corvel
