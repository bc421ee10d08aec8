#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "model/document.hpp"

namespace corvel {

struct LatexToolStatus {
  bool latexmk = false;
  bool pdflatex = false;
  bool xelatex = false;
  bool lualatex = false;
  bool bibtex = false;
  bool biber = false;

  bool operator==(const LatexToolStatus&) const = default;
};

// True when the program is found on the search path of this process.
bool command_exists(std::string_view program);

// The six TeX programs, looked up in the order of LatexToolStatus.
LatexToolStatus tool_status();

// The program an engine runs for its passes, and its name in messages ("pdfLaTeX").
std::string_view engine_program(LatexEngine engine);
std::string_view engine_display_name(LatexEngine engine);

// The folder compiles run in: "latex-build" in the per-user data folder, or in a folder of the
// temporary folder private to the user when there is no data folder. Not created here.
std::filesystem::path build_root();

// Creates the build folder and its missing parents (owner-only), making sure a fallback under
// the temporary folder is private. Returns the folder or the system's error text.
std::expected<std::filesystem::path, std::string> prepare_build_root();

// Empties the build folder: removes it with everything inside (links themselves, never what they
// point to) and creates it again.
std::expected<void, std::string> clean_build();

// clean_build on a given folder; refuses any folder not named "latex-build".
std::expected<void, std::string> clean_build_dir(const std::filesystem::path& root);

// Opens a PDF in the desktop's viewer, started and forgotten. Only an absolute path naming an
// existing regular file ending in ".pdf" is opened. `opener` is replaceable for tests.
std::expected<void, std::string> open_pdf(std::string_view path);
std::expected<void, std::string> open_pdf(std::string_view path, std::string_view opener);

}  // namespace corvel
