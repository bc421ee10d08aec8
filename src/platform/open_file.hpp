#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace corvel::platform {

// The failure when the desktop has nothing that opens the file.
inline constexpr const char* kNoViewer = "no application is set to open PDF files";

// Opens the file in the desktop's default viewer, as below with the desktop's own opener.
std::expected<void, std::string> open_in_viewer(const std::filesystem::path& file);

// Starts `opener` with the file as its only argument, no shell. Waits a few seconds for the
// opener to hand the file over: a missing opener, or one that exits reporting no viewer or a
// failed one, is an error; one still running then is taken for the viewer and forgotten (it is
// reaped when it ends).
std::expected<void, std::string> open_in_viewer(const std::filesystem::path& file,
                                                std::string_view opener);

}  // namespace corvel::platform
