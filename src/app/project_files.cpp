/*
 * Manages the project's files beside main.tex. Lookups compare project_path_key values, so two
 * spellings that map to the same key are one file. Every add and rename passes checked_new_path,
 * and each change marks the document edited through app.save.edited(). A delete first takes a
 * replacement snapshot and then offers Undo. For editing, open_file_text keeps a text copy tied to
 * the bytes pointer it was made from, and open_file_edited gives the file new bytes from that
 * copy.
 */
#include "app/project_files.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

#include "app/status.hpp"
#include "app/undo.hpp"
#include "model/file_hash.hpp"
#include "model/project_path.hpp"
#include "platform/files.hpp"
#include "platform/utf8_path.hpp"

namespace corvel {
namespace {

// Worked example: "figs/a.png" gives "a.png"; a path with no slash is returned whole.
std::string name_of_path(std::string_view path) {
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string joined(std::string_view folder, std::string_view name) {
  std::string path(folder);
  while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  if (!path.empty()) path += '/';
  path += name;
  return path;
}

// The path checked for a file of this project: safe, of a kind it keeps, and not taken by
// another file (`except` may keep its own path under a new case).
std::expected<std::string, std::string> checked_new_path(const LatexProject& project,
                                                         std::string_view path,
                                                         const ProjectFile* except = nullptr) {
  auto checked = check_project_path(path);
  if (!checked) return std::unexpected(checked.error());
  if (!is_supported_file(*checked)) {
    return std::unexpected(name_of_path(*checked) +
                           " is not a kind of file a project keeps (TeX, BibTeX, style and "
                           "class files, text, CSV, PNG, JPEG, PDF, EPS)");
  }
  if (is_build_folder_name(*checked)) {
    return std::unexpected(*checked + " is a name the build folder keeps for its own");
  }
  const ProjectFile* taken = find_project_file(project, *checked);
  // A match with `except` itself is no clash, such as a.tex renamed to A.tex when the key maps
  // both alike.
  if (taken != nullptr && taken != except) {
    return std::unexpected("the project already has " + taken->path);
  }
  return checked;
}

}  // namespace

ProjectFile* find_project_file(LatexProject& project, std::string_view path) {
  const std::string key = project_path_key(path);
  for (ProjectFile& file : project.files) {
    if (project_path_key(file.path) == key) return &file;
  }
  return nullptr;
}

const ProjectFile* find_project_file(const LatexProject& project, std::string_view path) {
  // Shares the mutable search, which changes nothing in the project.
  return find_project_file(const_cast<LatexProject&>(project), path);
}

std::expected<std::string, std::string> add_project_file(CorvelApp& app, std::string_view path,
                                                         std::shared_ptr<const std::string> bytes) {
  LatexProject& project = app.document.latex_project;
  auto checked = checked_new_path(project, path);
  // On refusal the reason is passed on and nothing is added.
  if (!checked) return checked;
  project.files.push_back({*checked, std::move(bytes)});
  app.save.edited();
  return checked;
}

ReadFile read_project_input(const std::filesystem::path& file) {
  ReadFile read{platform::path_to_utf8(file.filename()), nullptr};
  std::error_code error;
  // The error_code overloads do not throw. When the size cannot be read, the limit check is
  // skipped and read_file decides.
  if (std::filesystem::is_directory(file, error)) {
    read.bytes = std::unexpected(std::string("a folder; add the files in it"));
    return read;
  }
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (!error && size > kMaxAddedFileBytes) {
    read.bytes = std::unexpected(
        "too large: " + std::to_string(size / (1024 * 1024)) + " MB, above the " +
        std::to_string(kMaxAddedFileBytes / (1024 * 1024)) + " MB a project file may hold");
    return read;
  }
  auto content = platform::read_file(file);
  if (!content) {
    read.bytes = std::unexpected(content.error());
    return read;
  }
  auto bytes = file_bytes(std::move(*content));
  // The hash is computed here, on the worker; its result is not needed now.
  bytes_hash(bytes);  // remembered with the bytes from now on
  read.bytes = std::move(bytes);
  return read;
}

void add_read_files(CorvelApp& app, const std::string& folder, std::vector<ReadFile> files) {
  std::vector<std::string> added;
  std::vector<std::string> refused;
  for (ReadFile& file : files) {
    if (!file.bytes) {
      refused.push_back(file.name + " (" + file.bytes.error() + ")");
      continue;
    }
    // Each file goes into `folder` by its name alone; one refusal does not stop the others.
    auto stored = add_project_file(app, joined(folder, file.name), std::move(*file.bytes));
    if (stored) {
      added.push_back(*stored);
    } else {
      refused.push_back(file.name + " (" + stored.error() + ")");
    }
  }
  std::string text;
  // Worked example: two added and one refused give "Added 2 files to the project. Not added: x.doc
  // (reason)." as a Warning. All refused gives an Error, none refused a Success.
  if (added.size() == 1) text = "Added " + added.front() + " to the project.";
  if (added.size() > 1) text = "Added " + std::to_string(added.size()) + " files to the project.";
  if (!refused.empty()) {
    if (!text.empty()) text += ' ';
    text += "Not added: ";
    for (std::size_t i = 0; i < refused.size(); ++i) text += (i ? "; " : "") + refused[i];
    text += '.';
  }
  // A file is selected only when exactly one came in.
  if (added.size() == 1) app.view.selected_file = added.front();
  if (refused.empty()) {
    report(app, std::move(text), Severity::Success);
  } else {
    report(app, std::move(text), added.empty() ? Severity::Error : Severity::Warning);
  }
}

std::expected<void, std::string> rename_project_file(CorvelApp& app, std::string_view path,
                                                     std::string_view new_path) {
  LatexProject& project = app.document.latex_project;
  ProjectFile* file = find_project_file(project, path);
  if (file == nullptr) return std::unexpected("the project has no file " + std::string(path));
  auto checked = checked_new_path(project, new_path, file);
  if (!checked) return std::unexpected(checked.error());
  // The same path again changes nothing: no edit and no message.
  if (*checked == file->path) return {};
  // The old path is kept to retarget the open and selected file that named it.
  const std::string old = std::exchange(file->path, *checked);
  if (app.view.open_file == old) app.view.open_file = *checked;
  if (app.view.selected_file == old) app.view.selected_file = *checked;
  app.save.edited();
  report(app, "Renamed " + old + " to " + *checked + ".", Severity::Success);
  return {};
}

std::expected<void, std::string> move_project_file(CorvelApp& app, std::string_view path,
                                                   std::string_view folder) {
  // The name is kept, so moving "figs/a.png" to "img" asks for "img/a.png".
  return rename_project_file(app, path, joined(folder, name_of_path(path)));
}

void delete_project_file(CorvelApp& app, std::string_view path) {
  LatexProject& project = app.document.latex_project;
  const ProjectFile* file = find_project_file(project, path);
  if (file == nullptr) return;
  // The path is copied because `file` dangles once the vector is erased from. The snapshot is
  // taken before the erase so Undo can bring the file back.
  const std::string gone = file->path;
  UndoOffer offer = begin_replacement(app, "Before deleting " + gone);
  std::erase_if(app.document.latex_project.files,
                [&](const ProjectFile& f) { return f.path == gone; });
  if (app.view.open_file == gone) app.view.open_file.clear();
  if (app.view.selected_file == gone) app.view.selected_file.clear();
  app.save.edited();
  report(app, "Deleted " + gone + " from the project.");
  offer_undo(app, std::move(offer));
}

void open_project_file(CorvelApp& app, std::string_view path) {
  // An empty path returns the editor to main.tex.
  if (path.empty()) {
    app.view.open_file.clear();
    app.view.editor_view = EditorView::Source;
    return;
  }
  const ProjectFile* file = find_project_file(app.document.latex_project, path);
  if (file == nullptr) return;
  app.view.selected_file = file->path;
  app.view.file_path_field = file->path;
  // A file that is not text is only selected; the editor keeps what it showed.
  if (!is_text_file(file->path)) return;
  app.view.open_file = file->path;
  app.view.editor_view = EditorView::Source;
}

void show_project_file_line(CorvelApp& app, std::string_view path, std::uint64_t line) {
  const ProjectFile* file = find_project_file(app.document.latex_project, path);
  if (file == nullptr || !is_text_file(file->path)) {
    report(app,
           "Line " + std::to_string(line) + " of " + std::string(path) +
               ", which is not a text file of the project.",
           Severity::Warning);
    return;
  }
  open_project_file(app, file->path);
  app.view.pdf_layout = PdfLayout::SourceOnly;
  app.view.file_editor.go_to_line = line;
  report(app, "Open " + file->path + " and inspect line " + std::to_string(line) + ".");
}

std::string* open_file_text(CorvelApp& app) {
  if (app.view.open_file.empty()) return nullptr;
  const ProjectFile* file = find_project_file(app.document.latex_project, app.view.open_file);
  if (file == nullptr || !is_text_file(file->path)) {
    // Deleted or renamed away (an Undo, a restore): back to main.tex.
    app.view.open_file.clear();
    return nullptr;
  }
  // The pointers are compared, not the texts. Bytes replaced from outside (an Undo, a restore)
  // cause a fresh copy, while the editor's own edits match through open_file_edited.
  if (app.view.open_file_bytes != file->bytes) {
    app.view.open_file_text = file->content();
    app.view.open_file_bytes = file->bytes;
  }
  return &app.view.open_file_text;
}

void open_file_edited(CorvelApp& app) {
  ProjectFile* file = find_project_file(app.document.latex_project, app.view.open_file);
  if (file == nullptr) return;
  // New bytes: the old ones may be shared with snapshots and Undo.
  file->bytes = file_bytes(app.view.open_file_text);
  app.view.open_file_bytes = file->bytes;
  app.save.edited();
}

}  // namespace corvel
