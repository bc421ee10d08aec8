#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace corvel::platform {

// The executable a bare program name resolves to on the search path of this process, if any.
std::optional<std::filesystem::path> find_program(std::string_view name);

// The same lookup over an explicit search path (entries separated as the platform does).
std::optional<std::filesystem::path> find_program_on(std::string_view name,
                                                     std::string_view search_path);

}  // namespace corvel::platform
