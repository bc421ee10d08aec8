/*
 * Maps the data and documents folders onto xdg_base_folder, which takes an environment variable
 * and a fallback below home; Corvel's folder is appended to the data folder.
 */
#include "platform/data_folders.hpp"

#include "platform/linux/xdg.hpp"

namespace corvel::platform {

std::optional<std::filesystem::path> user_data_folder() {
  return xdg_base_folder("XDG_DATA_HOME", ".local/share");
}

std::optional<std::filesystem::path> corvel_data_folder() {
  if (auto base = user_data_folder()) return *base / "Corvel";
  return std::nullopt;
}

std::optional<std::filesystem::path> documents_folder() {
  return xdg_base_folder("XDG_DOCUMENTS_DIR", "Documents");
}

}  // namespace corvel::platform
