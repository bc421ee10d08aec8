#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace corvel::platform {

// The failure when the desktop has nothing that opens the file.
inline constexpr const char* kNoViewer = "no application is set to open PDF files";
// The failure when the desktop has no browser (or mail program) for an address.
inline constexpr const char* kNoBrowser = "no application is set to open web addresses";

// Opens the file in the desktop's default viewer, as below with the desktop's own opener.
std::expected<void, std::string> open_in_viewer(const std::filesystem::path& file);

// Starts `opener` with the file as its only argument, no shell. Waits a few seconds for the
// opener to hand the file over: a missing opener, or one that exits reporting no viewer or a
// failed one, is an error; one still running then is taken for the viewer and forgotten (it is
// reaped when it ends).
std::expected<void, std::string> open_in_viewer(const std::filesystem::path& file,
                                                std::string_view opener);

// Opens a web or mail address in the desktop's browser or mail program, the address handed
// over as one argument (Linux: to xdg-open; Windows: to the shell's association), never through
// a shell's command line. The caller has checked the address (pdf::address_to_open).
std::expected<void, std::string> open_address(std::string_view address);
// As above with `opener` started with the address as its only argument (Windows: the shell's
// association when empty).
std::expected<void, std::string> open_address(std::string_view address, std::string_view opener);

}  // namespace corvel::platform
