#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/corvel_app.hpp"

// The project's files beside main.tex and references.bib: adding, renaming, moving, deleting
// and opening them. Every change is an edit of the document; a delete can be undone.
namespace corvel {

// The file of the project stored under `path` (compared as the build folder would), or null.
ProjectFile* find_project_file(LatexProject& project, std::string_view path);
const ProjectFile* find_project_file(const LatexProject& project, std::string_view path);

// Adds a file under `path` (checked by the path rule), refused with the reason when the path
// is unsafe, taken, or of a kind the project does not keep. Returns the stored path.
std::expected<std::string, std::string> add_project_file(CorvelApp& app, std::string_view path,
                                                         std::shared_ptr<const std::string> bytes);

// A file read from disk for adding: its name, and its bytes or why it could not be read.
struct ReadFile {
  std::string name;
  std::expected<std::shared_ptr<const std::string>, std::string> bytes;
};
// A file the researcher adds from disk is at most this large.
inline constexpr std::uintmax_t kMaxAddedFileBytes = 200ULL * 1024 * 1024;
// Reads such a file whole, refusing a folder and a file above the limit, and hashes its bytes
// (so the window never hashes a large figure). Runs on a worker.
ReadFile read_project_input(const std::filesystem::path& file);

// Adds files read from disk (start_add_files reads them) into `folder` ("" for the project's
// top) and says in the status line what came in and what did not, and why.
void add_read_files(CorvelApp& app, const std::string& folder, std::vector<ReadFile> files);

// Gives a file a new path (a rename, or a move when the folder part changes). Refused, with
// nothing changed, when the new path is unsafe or taken.
std::expected<void, std::string> rename_project_file(CorvelApp& app, std::string_view path,
                                                     std::string_view new_path);
// rename_project_file to the same name in `folder` ("" for the top).
std::expected<void, std::string> move_project_file(CorvelApp& app, std::string_view path,
                                                   std::string_view folder);
// Removes the file after a snapshot; Undo in the status line brings it back.
void delete_project_file(CorvelApp& app, std::string_view path);

// Shows a text file in the source editor (main.tex for an empty path), or selects a picture.
void open_project_file(CorvelApp& app, std::string_view path);
// Opens the file a diagnostic names with the cursor on `line`.
void show_project_file_line(CorvelApp& app, std::string_view path, std::uint64_t line);

// The text of the file the source editor shows when that is not main.tex: its editing copy,
// made again whenever the file's bytes changed under it (an Undo); nullptr when main.tex shows.
std::string* open_file_text(CorvelApp& app);
// After the editor changed that copy: the file gets the new bytes.
void open_file_edited(CorvelApp& app);

}  // namespace corvel
