#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace corvel {

// Checks the path of a project file as it comes in (added, imported, renamed). It must stay
// inside the project on every system Corvel writes the build folder on: relative, no "." or
// ".." parts, no drive or device names, no characters Windows refuses in a name. Backslashes
// count as separators. Returns the stored form ('/'-separated, NFC) or why it is refused.
std::expected<std::string, std::string> check_project_path(std::string_view path);

// What two paths are compared by: the stored form, case folded. Two project files never share
// a key, since the build folder may sit on a file system that ignores case or normalization.
std::string project_path_key(std::string_view path);

// main.tex, references.bib and main.pdf: files the build folder holds of its own (the project's
// two texts and the compile's output), which no other project file may stand in for.
bool is_build_folder_name(std::string_view path);

}  // namespace corvel
