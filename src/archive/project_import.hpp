#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "archive/entry_source.hpp"
#include "model/document.hpp"

// Bringing an existing LaTeX project in: read what a folder or zip holds (scan_project, I/O,
// on a worker), then make the project from it once the main file is known (build_import, pure).
namespace corvel::archive {

struct ImportLimits {
  std::uint64_t total_bytes = 200 * kMebibyte;
  // A single file above this is left out as too large.
  std::uint64_t file_bytes = 100 * kMebibyte;
};

struct SkippedFile {
  std::string path;  // as the folder or zip names it
  std::string reason;

  bool operator==(const SkippedFile&) const = default;
};

struct ImportScan {
  std::string label;  // "paper.zip", "my-paper"
  // Every file that may come in, its path checked and stored.
  std::vector<ProjectFile> files;
  std::vector<SkippedFile> skipped;
  // The .tex files with both \documentclass and \begin{document}, in path order.
  std::vector<std::string> main_candidates;
};

// Lists and reads the folder or zip at `path`. Fails, reading nothing, when the files that would
// come in pass the total limit; fails on a zip bomb; never reads a link or a path that leaves the
// project (those are skipped, named). No main file is a failure too.
std::expected<ImportScan, std::string> scan_project(const std::filesystem::path& path,
                                                    const ImportLimits& limits);

struct ImportedProject {
  LatexProject project;
  std::string main_file;  // the candidate chosen, as found
  // What came in, by the path it has in Corvel ("main.tex", "references.bib", "figures/a.png").
  std::vector<std::string> came_in;
  std::vector<SkippedFile> skipped;
  // How the project was fitted ("paper.tex became main.tex").
  std::vector<std::string> notes;
  std::uint64_t bytes = 0;
};

// The project with `main_file` (one of scan.main_candidates) as main.tex. Its folder becomes the
// project's top, since the build folder writes main.tex there: files outside it are skipped. A
// references.bib beside it, or else the one .bib that \bibliography or \addbibresource names,
// becomes the bibliography (its name in main.tex changed to references).
ImportedProject build_import(const ImportScan& scan, std::string_view main_file);

}  // namespace corvel::archive
