#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace corvel::platform {

// Paths travel through the core as UTF-8 text. A path's string() and its constructor from
// std::string use the narrow system encoding, which on Windows is the ANSI code page and would
// mangle a name such as "Jürgen Ωmega": these two convert through UTF-8 on every system.

inline std::filesystem::path path_from_utf8(std::string_view text) {
  return std::filesystem::path(
      std::u8string_view(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

inline std::string path_to_utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

}  // namespace corvel::platform
