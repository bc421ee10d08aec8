#pragma once

#include <expected>
#include <functional>
#include <string>
#include <vector>

#include "platform/process.hpp"

namespace corvel::platform {

// The system's own open and save dialogs: IFileOpenDialog/IFileSaveDialog on Windows; on Linux
// the desktop's file chooser portal, else zenity or kdialog.
enum class FileDialogKind { OpenFile, OpenFolder, SaveFile };

struct FileFilter {
  std::string name;                   // "Zip archives"
  std::vector<std::string> patterns;  // "*.zip"
};

struct FileDialogRequest {
  FileDialogKind kind = FileDialogKind::OpenFile;
  std::string title;
  std::vector<FileFilter> filters;
  bool multiple = false;       // OpenFile only
  std::string suggested_name;  // SaveFile: the name filled in ("paper.zip")
  std::string start_folder;    // UTF-8; the dialog's own choice when empty
};

enum class FileDialogOutcome {
  Chosen,
  Cancelled,
  // No dialog on this desktop: the caller asks for the path in its own window.
  Unavailable,
};

struct FileDialogAnswer {
  FileDialogOutcome outcome = FileDialogOutcome::Cancelled;
  std::vector<std::string> paths;  // UTF-8, absolute; one unless `multiple`
};

// Shows the dialog and waits for the researcher, so it runs on a worker, never on the window's
// thread. `control` closes it from elsewhere (the window closing): its stop() ends the wait as a
// cancel. Fails only when a dialog that exists could not be shown, with the system's text.
std::expected<FileDialogAnswer, std::string> run_file_dialog(const FileDialogRequest& request,
                                                             ProcessControl* control = nullptr);

#ifdef CORVEL_TEST_HOOKS
using FileDialogStandIn =
    std::function<std::expected<FileDialogAnswer, std::string>(const FileDialogRequest&)>;
// Test hook: until cleared, run_file_dialog asks this instead of the system.
void set_file_dialog_stand_in(FileDialogStandIn stand_in);
#endif

// The system's dialog itself, without the stand-in: one implementation per system.
std::expected<FileDialogAnswer, std::string> run_system_file_dialog(
    const FileDialogRequest& request, ProcessControl* control);

}  // namespace corvel::platform
