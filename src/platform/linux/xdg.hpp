#pragma once

#include <filesystem>
#include <optional>

namespace corvel::platform {

// An XDG base folder: the variable when it holds an absolute UTF-8 path, else `fallback` under an
// absolute $HOME; nullopt when neither is usable. Relative values are ignored, as the XDG rules
// say.
std::optional<std::filesystem::path> xdg_base_folder(const char* variable, const char* fallback);

}  // namespace corvel::platform
