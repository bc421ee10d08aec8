#include "platform/data_folders.hpp"

#include "platform/windows/known_folder.hpp"
#include "platform/windows/wide.hpp"

namespace corvel::platform {

std::optional<std::filesystem::path> user_data_folder() {
  // APPDATA that is missing, empty or not valid Unicode names no folder: callers fall back.
  auto value = environment_variable(L"APPDATA");
  if (!value || value->empty() || !narrow_strict(*value)) return std::nullopt;
  return std::filesystem::path(*value);
}

std::optional<std::filesystem::path> corvel_data_folder() {
  if (auto base = user_data_folder()) return *base / L"Corvel";
  return std::nullopt;
}

std::optional<std::filesystem::path> documents_folder() {
  return known_folder(FOLDERID_Documents);
}

}  // namespace corvel::platform
