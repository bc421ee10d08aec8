#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace corvel::platform {

// The folder the running program's file is in (what ships beside corvel.exe lives there);
// nullopt when the system cannot say.
std::optional<std::filesystem::path> program_folder();

// The user's language as a dictionary names it, "en_US", "de_DE" (LC_ALL / LC_MESSAGES / LANG on
// Linux, the user's locale on Windows); nullopt when unset or "C"/"POSIX".
std::optional<std::string> user_language();

// The path as a C library that opens files with fopen can take it: on Linux the path's bytes; on
// Windows the path in the ANSI code page when every character has a place there, else its short
// (8.3) form when the volume keeps one. nullopt when there is no such form.
std::optional<std::string> narrow_path_for_c_library(const std::filesystem::path& path);

}  // namespace corvel::platform
