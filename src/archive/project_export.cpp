/*
 * Gathers a LaTeX project's files for export and writes them as a zip or as a new folder.
 * export_files puts main.tex, references.bib and an optional main.bbl first, then every project
 * file, taking comments out of .tex files when asked; references.bib is never stripped.
 * write_folder writes everything into a hidden staging folder beside the target and renames it
 * into place. On any failure it removes the staging folder, so the target never holds part of the
 * files.
 */
#include "archive/project_export.hpp"

#include <random>
#include <system_error>

#include "archive/zip_writer.hpp"
#include "latex/tex_comments.hpp"
#include "platform/files.hpp"
#include "platform/utf8_path.hpp"

namespace corvel::archive {
namespace {

namespace fs = std::filesystem;

ProjectFile text_file(std::string path, std::string_view text, bool strip) {
  // Text files are stripped, when asked, before their bytes are wrapped.
  return {std::move(path), file_bytes(strip ? strip_comments(text) : std::string(text))};
}

// Eight characters drawn from the 36 digits and lowercase letters, which makes a clash with
// another staging folder's name unlikely.
std::string random_suffix() {
  std::random_device device;
  std::uniform_int_distribution<unsigned> digit(0, 35);
  std::string suffix;
  for (int i = 0; i < 8; ++i) suffix += "0123456789abcdefghijklmnopqrstuvwxyz"[digit(device)];
  return suffix;
}

std::string where(const fs::path& path) {
  return platform::path_to_utf8(path);
}

std::expected<void, std::string> write_files(const fs::path& folder,
                                             const std::vector<ProjectFile>& files) {
  // Makes the staging folder itself before any file is written into it.
  if (auto made = platform::create_folders(folder); !made) {
    return std::unexpected("Could not make " + where(folder) + ": " + made.error());
  }
  for (const ProjectFile& file : files) {
    const fs::path target = folder / platform::path_from_utf8(file.path);
    // Each file's own folders are made first, since a project path may have subfolders, such as
    // figures/a.png.
    if (auto made = platform::create_folders(target.parent_path()); !made) {
      return std::unexpected("Could not make the folder of " + file.path + ": " + made.error());
    }
    if (auto written = platform::replace_file_atomically(target, file.content()); !written) {
      return std::unexpected("Could not write " + file.path + ": " + written.error());
    }
  }
  return {};
}

std::expected<void, std::string> write_folder(const fs::path& target,
                                              const std::vector<ProjectFile>& files) {
  std::error_code error;
  // A missing target passes. An existing one must be a real, empty folder: symlink_status makes a
  // link count as not a folder, so it is refused rather than followed.
  if (fs::exists(fs::symlink_status(target, error))) {
    if (!fs::is_directory(fs::symlink_status(target, error)) || !fs::is_empty(target, error)) {
      return std::unexpected(where(target) +
                             " is not an empty folder: choose a new or empty one, so that "
                             "nothing in it is overwritten");
    }
  }
  // Example: the target /papers/out gets the staging folder /papers/.out.export- followed by the
  // random suffix. It sits beside the target, so a single rename moves it.
  const fs::path staging =
      target.parent_path() /
      platform::path_from_utf8("." + where(target.filename()) + ".export-" + random_suffix());
  auto written = write_files(staging, files);
  if (written) {
    // An empty folder in the way goes first: Windows renames onto no folder.
    fs::remove(target, error);
    fs::rename(staging, target, error);
    // After a failed rename, the target that was just removed is made again as an empty folder,
    // and the staging folder is removed below.
    if (error) {
      written = std::unexpected("Could not move the export into place: " + error.message());
      fs::create_directory(target, error);
    }
  }
  // Any failure, in writing or in the rename, removes the staging folder and everything written
  // into it.
  if (!written) fs::remove_all(staging, error);
  return written;
}

}  // namespace

std::vector<ProjectFile> export_files(const LatexProject& project,
                                      const std::optional<std::string>& bbl, bool strip_comments) {
  std::vector<ProjectFile> files;
  files.push_back(text_file("main.tex", project.main_tex, strip_comments));
  files.push_back(text_file("references.bib", project.bibliography, false));
  // main.bbl goes in only when a compile produced one.
  if (bbl) files.push_back({"main.bbl", file_bytes(*bbl)});
  for (const ProjectFile& file : project.files) {
    if (strip_comments && is_tex_file(file.path)) {
      files.push_back(text_file(file.path, file.content(), true));
    } else {
      // Files that are not .tex, and every file when not stripping, are copied unchanged.
      files.push_back(file);
    }
  }
  return files;
}

std::expected<void, std::string> write_export(const std::filesystem::path& target,
                                              const std::vector<ProjectFile>& files,
                                              const ExportOptions& options) {
  if (options.zip) return write_zip(target, files);
  return write_folder(target, files);
}

}  // namespace corvel::archive
