/*
 * Answers three questions about the running program on Linux: the folder holding its executable,
 * the language the user's locale variables ask for, and a path in the narrow form C libraries
 * take.
 */
#include "platform/program_folder.hpp"

#include <cstdlib>
#include <string_view>
#include <system_error>

namespace corvel::platform {

std::optional<std::filesystem::path> program_folder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || self.empty()) return std::nullopt;
  return self.parent_path();
}

std::optional<std::string> user_language() {
  // The first set, non-empty variable decides alone: LC_ALL=C.UTF-8 trims to "C" and yields
  // nullopt even when LANG names a language.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    std::string_view text(value);
    // "en_US.UTF-8", "de_DE@euro": only the language and the region name a dictionary.
    text = text.substr(0, text.find_first_of(".@"));
    if (text.empty() || text == "C" || text == "POSIX") return std::nullopt;
    return std::string(text);
  }
  return std::nullopt;
}

std::optional<std::string> narrow_path_for_c_library(const std::filesystem::path& path) {
  return path.native();
}

}  // namespace corvel::platform
