#pragma once

// windows.h before the shell's headers, which build on it.
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <filesystem>
#include <optional>

namespace corvel::platform {

// One of the shell's known folders (Documents, Fonts, ...), wherever the user or an
// administrator moved it; nullopt when the shell names none.
std::optional<std::filesystem::path> known_folder(const KNOWNFOLDERID& id);

}  // namespace corvel::platform
