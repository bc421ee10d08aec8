/*
 * Turns a failed compile step into the text shown for it: a known program name is mapped to its
 * displayed spelling, and an empty program stands for preparing the build folder.
 */
#include "latex/failed_step.hpp"

#include <utility>

namespace corvel {

std::string program_display_name(std::string_view program) {
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"pdflatex", "pdfLaTeX"}, {"xelatex", "XeLaTeX"}, {"lualatex", "LuaLaTeX"},
      {"bibtex", "BibTeX"},     {"biber", "Biber"},     {"latexmk", "latexmk"},
  };
  for (const auto& [name, shown] : kNames) {
    if (name == program) return std::string(shown);
  }
  // Names outside the table come back unchanged.
  return std::string(program);
}

std::string failed_step_text(const FailedStep& step) {
  const std::string who =
      step.program.empty() ? "Preparing the build folder" : program_display_name(step.program);
  return who + " failed: " + step.reason;
}

}  // namespace corvel
