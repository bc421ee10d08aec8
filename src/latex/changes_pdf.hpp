#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "model/document.hpp"
#include "platform/process.hpp"

namespace corvel {

// The folder the changes PDF is built in: "latex-changes" beside the build folder, so the main
// build's files are never touched. Not created here.
std::filesystem::path changes_build_root(const std::filesystem::path& build_folder);

// What to do when latexdiff is missing, for this system.
std::string latexdiff_missing_text();

struct ChangesPdf {
  std::filesystem::path pdf;
  // Set when the changes had to be marked another way than usual, saying why.
  std::string note;
};

// Marks the changes from `old_main_tex` to the project's main.tex with latexdiff and compiles
// the result with the project's engine and bibliography in `folder` (created when missing).
// Returns the PDF, or why there is none: latexdiff missing, latexdiff's own message, or the
// step of the compile that failed with the end of its log. Without the ulem package (underline
// and strike-out) the changes are marked by colour and font instead.
std::expected<ChangesPdf, std::string> build_changes_pdf(
    std::string_view old_main_tex, const LatexProject& project, const std::filesystem::path& folder,
    platform::ProcessControl* control = nullptr);

}  // namespace corvel
