#pragma once

#include <filesystem>
#include <optional>

namespace corvel::platform {

// The per-user folder applications keep their data in (the roaming application-data folder on
// Windows; $XDG_DATA_HOME, else ~/.local/share, on Linux). Corvel's own folder is "Corvel" inside.
// Nothing is checked or created; nullopt when the environment names no usable folder.
std::optional<std::filesystem::path> user_data_folder();

// Corvel's own folder inside the user data folder; nullopt when there is none.
std::optional<std::filesystem::path> corvel_data_folder();

// Where a researcher keeps documents: $XDG_DOCUMENTS_DIR when absolute, else ~/Documents on Linux
// (the Documents folder on Windows). Nothing is checked or created; nullopt without a home.
std::optional<std::filesystem::path> documents_folder();

}  // namespace corvel::platform
