/*
 * Shows a file dialog on Linux by trying the desktop's portal first, then zenity, then kdialog,
 * and answers Unavailable when none is there. The request becomes each program's own arguments,
 * the program runs through run_process, and run_dialog_program reads its output as one path per
 * line; exit code 1, or a stop through `control`, counts as a cancel.
 */
#include "platform/file_dialog.hpp"

#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/linux/portal_file_chooser.hpp"
#include "platform/program_lookup.hpp"

namespace corvel::platform {
namespace {

// Patterns are joined by spaces: {"*.zip", "*.tar"} gives "*.zip *.tar".
std::string joined_patterns(const FileFilter& filter) {
  std::string joined;
  for (const std::string& pattern : filter.patterns) {
    if (!joined.empty()) joined += ' ';
    joined += pattern;
  }
  return joined;
}

// Where the dialog opens: the start folder, with the suggested name for a save.
std::string start_path(const FileDialogRequest& request) {
  std::string path = request.start_folder;
  if (request.kind == FileDialogKind::SaveFile && !request.suggested_name.empty()) {
    // Start folder "/data/papers" and name "paper.zip" give "/data/papers/paper.zip"; an empty
    // start folder gives the name alone.
    if (!path.empty() && !path.ends_with('/')) path += '/';
    path += request.suggested_name;
  }
  return path;
}

std::vector<std::string> zenity_arguments(const FileDialogRequest& request) {
  std::vector<std::string> args = {"--file-selection", "--title=" + request.title};
  switch (request.kind) {
    case FileDialogKind::OpenFolder:
      args.emplace_back("--directory");
      break;
    case FileDialogKind::SaveFile:
      args.emplace_back("--save");
      args.emplace_back("--confirm-overwrite");
      break;
    case FileDialogKind::OpenFile:
      if (request.multiple) {
        args.emplace_back("--multiple");
        // A newline separator makes the output split into one path per line, the same as
        // kdialog's.
        args.emplace_back("--separator=\n");
      }
      break;
  }
  if (const std::string start = start_path(request); !start.empty()) {
    args.push_back("--filename=" + start);
  }
  // A folder choice takes no file filters.
  if (request.kind != FileDialogKind::OpenFolder) {
    for (const FileFilter& filter : request.filters) {
      // Each filter becomes a "Zip archives | *.zip" option.
      args.push_back("--file-filter=" + filter.name + " | " + joined_patterns(filter));
    }
  }
  return args;
}

std::vector<std::string> kdialog_arguments(const FileDialogRequest& request) {
  std::vector<std::string> args = {"--title", request.title};
  std::string filter;
  for (const FileFilter& each : request.filters) {
    if (!filter.empty()) filter += '\n';
    // kdialog takes one argument with a "*.zip|Zip archives" line per filter.
    filter += joined_patterns(each) + "|" + each.name;
  }
  std::string start = start_path(request);
  // kdialog needs a start argument, so "." stands for the current folder when none is given.
  if (start.empty()) start = ".";
  switch (request.kind) {
    case FileDialogKind::OpenFolder:
      args.insert(args.end(), {"--getexistingdirectory", start});
      // Returns before the filter is added, so a folder choice gets none.
      return args;
    case FileDialogKind::SaveFile:
      args.insert(args.end(), {"--getsavefilename", start});
      break;
    case FileDialogKind::OpenFile:
      if (request.multiple) args.insert(args.end(), {"--multiple", "--separate-output"});
      args.insert(args.end(), {"--getopenfilename", start});
      break;
  }
  if (!filter.empty()) args.push_back(filter);
  return args;
}

// zenity and kdialog both answer with one path a line and exit 1 when cancelled.
std::expected<FileDialogAnswer, std::string> run_dialog_program(
    const std::filesystem::path& program, const std::vector<std::string>& args,
    ProcessControl* control) {
  auto ran = run_process(std::filesystem::temp_directory_path(), program.string(), args, control);
  if (!ran) return std::unexpected(program.filename().string() + ": " + ran.error());
  FileDialogAnswer answer;
  if (!ran->exited_zero) {
    // The answer starts as Cancelled with no paths, so returning it here reports a cancel.
    if (ran->status_text == "exit code: 1" || (control != nullptr && control->stopped())) {
      return answer;
    }
    return std::unexpected(program.filename().string() + " failed (" + ran->status_text +
                           "): " + ran->standard_error);
  }
  std::string_view rest = ran->standard_output;
  while (!rest.empty()) {
    const std::size_t newline = rest.find('\n');
    const std::string_view line = rest.substr(0, newline);
    // Empty lines are skipped, so a trailing newline adds no path.
    if (!line.empty()) answer.paths.emplace_back(line);
    if (newline == std::string_view::npos) break;
    rest.remove_prefix(newline + 1);
  }
  // A zero exit with no path stays Cancelled.
  if (!answer.paths.empty()) answer.outcome = FileDialogOutcome::Chosen;
  return answer;
}

}  // namespace

std::expected<FileDialogAnswer, std::string> run_system_file_dialog(
    const FileDialogRequest& request, ProcessControl* control) {
  // The portal fails at once where no desktop provides it; then the desktops' own programs.
  if (auto answer = linux_dialogs::portal_file_dialog(request, control)) return answer;
  if (auto zenity = find_program("zenity")) {
    return run_dialog_program(*zenity, zenity_arguments(request), control);
  }
  if (auto kdialog = find_program("kdialog")) {
    return run_dialog_program(*kdialog, kdialog_arguments(request), control);
  }
  // Reached only when the portal failed and neither program is found.
  return FileDialogAnswer{FileDialogOutcome::Unavailable, {}};
}

}  // namespace corvel::platform
