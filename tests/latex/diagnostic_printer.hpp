/*
 * Gives gtest PrintTo overloads, so failed comparisons of diagnostics and failed steps print their
 * severity, place, message and engine fix as readable text.
 */
#pragma once

#include <ostream>

#include "latex/diagnostics.hpp"
#include "latex/failed_step.hpp"

namespace corvel {

// Readable diagnostics in test failures.
inline void PrintTo(const LatexDiagnostic& diagnostic, std::ostream* out) {
  *out << '{' << label_of(diagnostic.severity) << ", ";
  // Only the Bibliography file prints as references.bib; every other file prints as main.tex.
  if (diagnostic.line) {
    *out << (diagnostic.file == DiagnosticFile::Bibliography ? "references.bib:" : "main.tex:")
         << *diagnostic.line;
  } else {
    *out << "no line";
  }
  *out << ", \"" << diagnostic.message << '"';
  if (diagnostic.engine_fix) *out << ", fix " << name_of(*diagnostic.engine_fix);
  *out << '}';
}

inline void PrintTo(const FailedStep& step, std::ostream* out) {
  *out << '{' << step.program << ", " << step.reason << '}';
}

}  // namespace corvel
