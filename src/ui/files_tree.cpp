/*
 * Draws the sidebar's Files section. It has fixed rows for main.tex, references.bib and the draft,
 * the project's files grouped under folder headings, details and a thumbnail for the picked file,
 * and a row to add files by path or through the system dialog. The rows only record a TreeAction.
 * draw_files_tree runs at most one after everything is drawn, because opening, renaming, deleting
 * or adding can change the file list the rows loop over. The bib and draft rows switch
 * app.view.editor_view at once, since that leaves the list alone.
 */
#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include <imgui.h>

#include "app/jobs.hpp"
#include "app/project_files.hpp"
#include "app/project_transfer.hpp"
#include "app/status_line.hpp"
#include "model/picture_size.hpp"
#include "platform/utf8_path.hpp"
#include "ui/parts.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"
#include "ui/workspace_widgets.hpp"

namespace corvel::ui {
namespace {

// Empty for a file at the top; "figures/a.png" gives "figures".
std::string folder_of(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

std::string name_of(std::string_view path) {
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Rounds to the nearest unit: 1536 bytes give "2 KB". Megabytes keep one decimal: 1572864 gives 15
// tenths, "1.5 MB".
std::string readable_size(std::size_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " bytes";
  if (bytes < 1024 * 1024) return std::to_string((bytes + 512) / 1024) + " KB";
  const std::size_t tenths = (bytes * 10 + 512 * 1024) / (1024 * 1024);
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MB";
}

// What a click in the tree asks for, done after the rows are drawn (they read the list).
struct TreeAction {
  // One kind per button: Open, Rename, Delete, Add a typed path, or Choose through the dialog.
  enum class Kind { Open, Rename, Delete, Add, Choose };
  Kind kind = Kind::Open;
  std::string path;
};

void file_rows(CorvelApp& app, std::optional<TreeAction>& action) {
  const LatexProject& project = app.document.latex_project;
  const bool source = app.view.editor_view == EditorView::Source;
  // main.tex shows as picked only in Source view with no other file open. Opening it passes an
  // empty path.
  if (sidebar_item("main.tex", source && app.view.open_file.empty(), "file")) {
    action = TreeAction{TreeAction::Kind::Open, ""};
  }
  if (sidebar_item("references.bib", app.view.editor_view == EditorView::Bibliography, "file")) {
    app.view.editor_view = EditorView::Bibliography;
  }
  if (sidebar_item("Draft", app.view.editor_view == EditorView::Draft, "file")) {
    app.view.editor_view = EditorView::Draft;
  }
  // Folders first by name, each file under its folder: paths sorted as the build folder has them.
  std::vector<const ProjectFile*> files;
  for (const ProjectFile& file : project.files) files.push_back(&file);
  std::sort(files.begin(), files.end(), [](const ProjectFile* a, const ProjectFile* b) {
    const std::string fa = folder_of(a->path);
    const std::string fb = folder_of(b->path);
    // Files at the top, with an empty folder, sort after every folder. Within a folder, files sort
    // by full path.
    if (fa != fb) return fa.empty() ? false : fb.empty() ? true : fa < fb;
    return a->path < b->path;
  });
  // Starts empty so the first file in a folder gets a heading. Because the sort keeps each folder
  // together, each heading is printed once.
  std::optional<std::string> shown_folder;
  for (const ProjectFile* file : files) {
    const std::string folder = folder_of(file->path);
    std::string indent;
    if (!folder.empty()) {
      if (shown_folder != folder) sidebar_dim_label(folder + "/");
      indent = "    ";
    }
    shown_folder = folder;
    const bool selected =
        app.view.selected_file == file->path || (source && app.view.open_file == file->path);
    // "file:" plus the path keeps each row's ID distinct, even when names repeat across folders.
    if (sidebar_item(indent + name_of(file->path), selected, "file:" + file->path)) {
      action = TreeAction{TreeAction::Kind::Open, file->path};
    }
  }
}

bool has_preview(std::string_view path) {
  std::string lower(path);
  // Lower-cased so ".PNG" and ".Jpg" match too.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.ends_with(".png") || lower.ends_with(".jpg") || lower.ends_with(".jpeg") ||
         lower.ends_with(".pdf");
}

// The picture's preview, its pixels painted as small squares (no texture to upload or free),
// asked of a worker the first time the file shows.
void thumbnail(CorvelApp& app, const ProjectFile& file) {
  if (!has_preview(file.path)) return;
  start_thumbnail(app, file.bytes);
  // Drawn only once the thumbnail held matches these same bytes and has a result; until then
  // nothing shows.
  if (!app.thumbnail || app.thumbnail->bytes != file.bytes || !app.thumbnail->thumbnail) return;
  const Thumbnail& picture = *app.thumbnail->thumbnail;
  // Sized so kThumbnailSide cells span 96 pt.
  const float cell = pt(96.0F) / static_cast<float>(kThumbnailSide);
  const ImVec2 size(cell * static_cast<float>(picture.width),
                    cell * static_cast<float>(picture.height));
  // A 10 pt indent before the picture, kept on the same line.
  ImGui::Dummy(ImVec2(pt(10.0F), size.y));
  ImGui::SameLine(0.0F, 0.0F);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(size);
  record_last_item("##thumbnail:" + file.path);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const ImVec2 min(at.x + cell * static_cast<float>(x), at.y + cell * static_cast<float>(y));
      // One filled square per pixel, with the stored value used directly as the colour.
      draw->AddRectFilled(min, ImVec2(min.x + cell, min.y + cell),
                          picture.pixels[static_cast<std::size_t>(y) * picture.width + x]);
    }
  }
}

// The picked file: what it is, and renaming, moving and deleting it.
void file_details(CorvelApp& app, std::optional<TreeAction>& action) {
  const ProjectFile* file = find_project_file(app.document.latex_project, app.view.selected_file);
  if (file == nullptr) return;
  // When picture_size knows the size, it leads, as in "640 x 480 px, 12 KB".
  std::string about = readable_size(file->content().size());
  if (const auto size = picture_size(file->content())) {
    about = std::to_string(size->width) + " x " + std::to_string(size->height) + " px, " + about;
  }
  sidebar_dim_label(file->path + ": " + about);
  thumbnail(app, *file);
  // The typed text is read only when Rename is acted on, after all rows are drawn.
  text_field("##file_path", app.view.file_path_field, "New path, e.g. figures/model.png");
  if (small_button("Rename or move##file_actions")) {
    action = TreeAction{TreeAction::Kind::Rename, file->path};
  }
  ImGui::SameLine();
  if (small_button("Delete##file_actions"))
    action = TreeAction{TreeAction::Kind::Delete, file->path};
}

void add_file_row(CorvelApp& app, std::optional<TreeAction>& action) {
  text_field("##add_file", app.view.add_file_field, "Add a file: its path on disk");
  if (small_button("Add file##add_file")) action = TreeAction{TreeAction::Kind::Add, ""};
  // The Choose button is hidden when no system dialog is available.
  if (!app.file_dialog_unavailable) {
    ImGui::SameLine();
    if (small_button("Choose files\u2026##add_files")) {
      action = TreeAction{TreeAction::Kind::Choose, ""};
    }
  }
  sidebar_dim_label("or drop files onto the window");
}

}  // namespace

void draw_files_tree(CorvelApp& app) {
  sidebar_heading("FILES");
  std::optional<TreeAction> action;
  file_rows(app, action);
  file_details(app, action);
  add_file_row(app, action);
  // No click this frame, so nothing changes.
  if (!action) return;
  switch (action->kind) {
    case TreeAction::Kind::Open:
      open_project_file(app, action->path);
      break;
    case TreeAction::Kind::Rename:
      if (auto renamed = rename_project_file(app, action->path, app.view.file_path_field);
          !renamed) {
        std::string text = "Not renamed: " + renamed.error();
        // A full stop is added only if the error text lacks one.
        if (!text.ends_with('.')) text += '.';
        report(app, std::move(text), Severity::Error);
      }
      break;
    case TreeAction::Kind::Delete:
      delete_project_file(app, action->path);
      break;
    case TreeAction::Kind::Choose:
      // The system's dialog; what it hands back goes where a typed path would.
      choose_files_to_add(app, [folder = folder_of(app.view.selected_file)](
                                   CorvelApp& app, std::vector<std::string> chosen) {
        std::vector<std::filesystem::path> files;
        for (const std::string& path : chosen) files.push_back(platform::path_from_utf8(path));
        start_add_files(app, std::move(files), folder);
      });
      break;
    case TreeAction::Kind::Add: {
      // Copied so the field can be cleared after the add starts.
      const std::string typed = app.view.add_file_field;
      // An empty field does nothing and reports nothing.
      if (typed.empty()) break;
      // Into the folder of the picked file, where the researcher is working.
      start_add_files(app, {platform::path_from_utf8(typed)}, folder_of(app.view.selected_file));
      app.view.add_file_field.clear();
      break;
    }
  }
}

}  // namespace corvel::ui
