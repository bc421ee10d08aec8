#pragma once

#include <memory>
#include <optional>
#include <string>

#include "archive/project_export.hpp"
#include "archive/project_import.hpp"

namespace corvel {

// "Import LaTeX project…": choosing the folder or zip, reading it, the main-file question when
// there are several, then the summary that is confirmed before anything is replaced.
struct ImportFlow {
  enum class Stage { ChooseSource, Reading, ChooseMain, Summary };
  Stage stage = Stage::ChooseSource;
  // The path field, for a desktop without a file dialog.
  std::string typed_path;
  std::shared_ptr<const archive::ImportScan> scan;
  // The candidate picked while the question is open.
  std::string main_choice;
  std::optional<archive::ImportedProject> imported;
  // Why the last reading failed, shown in the window.
  std::string error;
};

// "Export project…": the choices made before the destination is picked.
struct ExportFlow {
  archive::ExportOptions options;
  std::string typed_path;
};

}  // namespace corvel
