#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace corvel::platform {

// Opens the file in the desktop's default viewer and forgets it: no shell, no waiting. Fails
// only when the viewer could not be started.
std::expected<void, std::string> open_in_viewer(const std::filesystem::path& file);

// The same through the program `opener`, started with the file as its only argument and reaped
// when it ends (a stand-in viewer for tests).
std::expected<void, std::string> open_in_viewer(const std::filesystem::path& file,
                                                std::string_view opener);

}  // namespace corvel::platform
