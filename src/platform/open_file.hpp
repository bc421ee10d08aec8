#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace corvel::platform {

// The desktop's opener for a file in its default viewer: on Windows the shell's association for
// the file (ShellExecuteExW), elsewhere the program that hands the file to it.
#ifdef _WIN32
inline constexpr std::string_view kDefaultOpener = "";
#else
inline constexpr std::string_view kDefaultOpener = "xdg-open";
#endif

// Starts `opener` (or, where it is empty, the shell's association) with the file as its only
// argument and forgets it: no shell, no waiting, and
// the process is reaped when it ends. Fails only when the opener could not be started.
std::expected<void, std::string> open_in_viewer(const std::filesystem::path& file,
                                                std::string_view opener = kDefaultOpener);

}  // namespace corvel::platform
