/*
 * Looks for the LaTeX tools on the program search path, gives the engines their program and
 * display names, and manages a build folder named latex-build. That folder sits in the app's data
 * folder when one exists and otherwise in a private temporary folder. Cleaning first checks the
 * folder's name, deletes it, and recreates it empty. open_pdf hands a path to the system viewer
 * only after checked_pdf confirms it is an absolute path to an existing, regular, non-link file
 * ending in ".pdf".
 */
#include "latex/toolchain.hpp"

#include <system_error>

#include "platform/data_folders.hpp"
#include "platform/files.hpp"
#include "platform/open_file.hpp"
#include "platform/program_lookup.hpp"
#include "platform/temp_folder.hpp"
#include "platform/utf8_path.hpp"

namespace corvel {
namespace {

constexpr std::string_view kBuildFolderName = "latex-build";

}  // namespace

bool command_exists(std::string_view program) {
  return platform::find_program(program).has_value();
}

LatexToolStatus tool_status() {
  LatexToolStatus status;
  // Six separate lookups, so the result reflects the search path at the moment of the call.
  status.latexmk = command_exists("latexmk");
  status.pdflatex = command_exists("pdflatex");
  status.xelatex = command_exists("xelatex");
  status.lualatex = command_exists("lualatex");
  status.bibtex = command_exists("bibtex");
  status.biber = command_exists("biber");
  return status;
}

std::string_view engine_program(LatexEngine engine) {
  switch (engine) {
    case LatexEngine::AutoLatexmk:
      return "latexmk";
    case LatexEngine::PdfLatex:
      return "pdflatex";
    case LatexEngine::XeLatex:
      return "xelatex";
    case LatexEngine::LuaLatex:
      return "lualatex";
  }
  // Reached only for a value outside the enumerators; the fallback matches AutoLatexmk.
  return "latexmk";
}

std::string_view engine_display_name(LatexEngine engine) {
  switch (engine) {
    case LatexEngine::AutoLatexmk:
      return "Auto latexmk";
    case LatexEngine::PdfLatex:
      return "pdfLaTeX";
    case LatexEngine::XeLatex:
      return "XeLaTeX";
    case LatexEngine::LuaLatex:
      return "LuaLaTeX";
  }
  return "Auto latexmk";
}

std::filesystem::path build_root() {
  // Uses the path form of the private folder, so this has no error case. prepare_build_root uses
  // the checked form instead.
  if (auto data = platform::corvel_data_folder()) return *data / kBuildFolderName;
  return platform::private_temp_dir_path() / kBuildFolderName;
}

std::expected<std::filesystem::path, std::string> prepare_build_root() {
  if (auto data = platform::corvel_data_folder()) {
    const std::filesystem::path root = *data / kBuildFolderName;
    // A failure to create the folder is passed on as the error text.
    if (auto made = platform::create_folders(root); !made) return std::unexpected(made.error());
    return root;
  }
  // Without a data folder, drafts must still never land where another user can read them.
  auto private_dir = platform::private_temp_dir();
  if (!private_dir) return std::unexpected(private_dir.error());
  const std::filesystem::path root = *private_dir / kBuildFolderName;
  if (auto made = platform::create_folders(root); !made) return std::unexpected(made.error());
  return root;
}

std::expected<void, std::string> clean_build_dir(const std::filesystem::path& root) {
  // Only a folder literally named latex-build is ever deleted, so a wrong root cannot remove an
  // unrelated tree.
  if (platform::path_to_utf8(root.filename()) != kBuildFolderName) {
    return std::unexpected("Refusing to clean an unexpected build directory.");
  }
  std::error_code error;
  // remove_all deletes links themselves and never descends through them.
  if (std::filesystem::exists(std::filesystem::symlink_status(root, error))) {
    std::filesystem::remove_all(root, error);
    if (error) return std::unexpected(error.message());
  }
  // The folder is recreated either way, so on success the caller has an existing, empty folder.
  return platform::create_folders(root);
}

std::expected<void, std::string> clean_build() {
  const std::filesystem::path root = build_root();
  if (platform::path_to_utf8(root.filename()) != kBuildFolderName) {
    return std::unexpected("Refusing to clean an unexpected build directory.");
  }
  // With no data folder, build_root picked the unchecked temporary path. The private folder must
  // be obtainable here, or its error is returned before anything is touched.
  if (!platform::corvel_data_folder()) {
    if (auto private_dir = platform::private_temp_dir(); !private_dir) {
      return std::unexpected(private_dir.error());
    }
  }
  return clean_build_dir(root);
}

namespace {

// Only a PDF Corvel could have produced goes to the viewer: an absolute path to an existing
// regular file ending in ".pdf".
std::expected<std::filesystem::path, std::string> checked_pdf(std::string_view path) {
  if (path.empty()) return std::unexpected("No PDF has been produced yet.");
  // A NUL byte cannot appear in a file system path, so such input is refused before it is
  // converted.
  if (path.find('\0') != std::string_view::npos) return std::unexpected("Not a valid path.");
  const std::filesystem::path file = platform::path_from_utf8(path);
  const std::string shown(path);
  if (!file.is_absolute()) return std::unexpected("Not an absolute path: " + shown);
  // The suffix check is case-sensitive, so "paper.PDF" is refused.
  if (!path.ends_with(".pdf")) return std::unexpected("Not a PDF file: " + shown);
  // Not followed: a link named *.pdf could lead the viewer to any other kind of file.
  std::error_code error;
  const auto status = std::filesystem::symlink_status(file, error);
  if (!std::filesystem::exists(status)) {
    return std::unexpected("No such PDF file: " + shown);
  }
  // Directories, devices and links all fail here, because symlink_status reports a link as a link.
  if (!std::filesystem::is_regular_file(status)) {
    return std::unexpected("Not a regular file: " + shown);
  }
  return file;
}

}  // namespace

std::expected<void, std::string> open_pdf(std::string_view path) {
  const auto file = checked_pdf(path);
  if (!file) return std::unexpected(file.error());
  // Both overloads share the same check; this one lets the platform choose the viewer, while the
  // other passes `opener` on.
  return platform::open_in_viewer(*file);
}

std::expected<void, std::string> open_pdf(std::string_view path, std::string_view opener) {
  const auto file = checked_pdf(path);
  if (!file) return std::unexpected(file.error());
  return platform::open_in_viewer(*file, opener);
}

}  // namespace corvel
