#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace corvel::platform {

// The per-user application-data folder "Corvel" (not created here), or none when the user has
// no data folder.
std::optional<std::filesystem::path> app_data_dir();

// A folder of the system's temporary folder private to this user (owner only, owned by them),
// created, or created fresh when what is there is not such a folder.
std::expected<std::filesystem::path, std::string> private_temp_dir();

// Creates each missing folder of the path, readable by the owner only.
std::expected<void, std::string> create_private_dirs(const std::filesystem::path& dir);

// Where private_temp_dir() puts its folder, without touching the disk.
std::filesystem::path private_temp_dir_path();

}  // namespace corvel::platform
