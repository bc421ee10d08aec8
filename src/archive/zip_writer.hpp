#pragma once

#include <expected>
#include <filesystem>
#include <span>
#include <string>

#include "model/project_file.hpp"

namespace corvel::archive {

// The zip of `files` (each path '/'-separated and relative), made in memory.
std::expected<std::string, std::string> make_zip(std::span<const ProjectFile> files);

// Writes the zip of `files` to `target` in one step: a temporary file beside it is written
// whole, then renamed over it. A failure leaves no zip, or the old one unchanged.
std::expected<void, std::string> write_zip(const std::filesystem::path& target,
                                           std::span<const ProjectFile> files);

}  // namespace corvel::archive
