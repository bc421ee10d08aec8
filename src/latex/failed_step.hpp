#pragma once

#include <string>
#include <string_view>

namespace corvel {

// The step at which a compile failed, and why.
struct FailedStep {
  // "pdflatex", "xelatex", "lualatex", "bibtex", "biber" or "latexmk" (when latexmk names none
  // of these); empty when the build folder could not be prepared.
  std::string program;
  // "exit code: 2", "not on PATH", "could not start: ...", "wrote no PDF", or what latexmk says.
  std::string reason;

  bool operator==(const FailedStep&) const = default;
};

// The program's name as shown ("pdfLaTeX", "BibTeX", "Biber"); an unknown name as it is.
std::string program_display_name(std::string_view program);

// "BibTeX failed: exit code: 2"; "Preparing the build folder failed: ..." without a program.
std::string failed_step_text(const FailedStep& step);

}  // namespace corvel
