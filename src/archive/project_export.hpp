#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/document.hpp"

// Taking the paper out for a journal or arXiv: the files of the project as a folder or a zip.
namespace corvel::archive {

struct ExportOptions {
  bool zip = true;
  // Comments taken out of every .tex file (arXiv publishes the sources as they come).
  bool strip_comments = false;
};

// main.tex, references.bib, every project file and, when there is one, main.bbl of the last
// compile (arXiv compiles without running BibTeX). Shares the bytes it does not change.
std::vector<ProjectFile> export_files(const LatexProject& project,
                                      const std::optional<std::string>& bbl, bool strip_comments);

// Writes the files as a zip at `target` or as the folder `target` (which must not exist or be
// empty: nothing of the researcher's is overwritten). Either appears whole or not at all: the
// files are written beside it first and moved into place in one rename.
std::expected<void, std::string> write_export(const std::filesystem::path& target,
                                              const std::vector<ProjectFile>& files,
                                              const ExportOptions& options);

}  // namespace corvel::archive
