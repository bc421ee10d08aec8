#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace corvel::platform {

// Puts `text` into `file`, replacing whatever is there (a link is replaced, not followed), but
// leaves a file that already holds exactly this text untouched. A rewritten file always gets a
// later whole-second modification time than the file it replaces: build tools that judge change
// by (second, size) must not mistake a quick same-size edit for no edit.
// Returns whether the file was written, or the system's error text.
std::expected<bool, std::string> write_build_file(const std::filesystem::path& file,
                                                  std::string_view text);

}  // namespace corvel::platform
