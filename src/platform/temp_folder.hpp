#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace corvel::platform {

// A folder of the system's temporary folder private to this user (owner only, owned by them),
// created, or created fresh when what is there is not such a folder.
std::expected<std::filesystem::path, std::string> private_temp_dir();

// Where private_temp_dir() puts its folder, without touching the disk.
std::filesystem::path private_temp_dir_path();

}  // namespace corvel::platform
