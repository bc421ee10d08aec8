#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace corvel::platform {

// Moves the file at `path` aside, beside it, under a name that says it could not be read and
// when ("config.json.unreadable-20261215T101500Z"), never replacing anything. Returns the new
// path, or nullopt when there was nothing to move.
std::expected<std::optional<std::filesystem::path>, std::string> move_aside_unreadable(
    const std::filesystem::path& path);

}  // namespace corvel::platform
